#pragma once

#include <cstddef>
#include <cstdint>

#include "fire/random_generator.h"

namespace bbsad {

// The fire's heat values, 640 to a row, used directly as colour indices.
// Rows 0..70 rise, row 71 takes the sparks, row 72 the random seed heat and
// row 73 (plus one byte) is never written. The smoothing also reads one byte
// before offset 0; that byte is part of this object and is always 0, so no
// read ever leaves the storage.
class FireField {
 public:
  static constexpr std::size_t row_length = 640;
  static constexpr std::size_t size = 47'361;          // offsets 0..47,360
  static constexpr std::size_t shown_size = 46'080;    // rows 0..71, copied each frame
  static constexpr std::size_t visible_size = 45'056;  // of those, what the frame shows
  static constexpr std::size_t spark_row_offset = 71 * row_length;
  static constexpr std::size_t seed_row_offset = 72 * row_length;
  static constexpr std::size_t zero_row_offset = 73 * row_length;
  static constexpr std::size_t smoothed_end = zero_row_offset;  // rows 1..72 are smoothed
  static constexpr int sparks_per_frame = 8;

  // One frame: seed, sparks, rise, smooth. Draws exactly 656 numbers.
  void advance(RandomGenerator& random);

  [[nodiscard]] const std::uint8_t* data() const { return bytes_ + lead; }
  [[nodiscard]] std::uint8_t operator[](std::size_t offset) const { return bytes_[lead + offset]; }
  // The always-zero byte the smoothing of offset 640 reads.
  [[nodiscard]] std::uint8_t byte_before_start() const { return bytes_[lead - 1]; }

 private:
  [[nodiscard]] std::uint8_t* field() { return bytes_ + lead; }
  void seed(RandomGenerator& random);
  void stamp_sparks(RandomGenerator& random);
  void rise();
  void smooth();

  // Offset 0 sits on a 32-byte boundary so that whole-row work can use wide
  // aligned loads; the byte just before it is the zero the smoothing reads.
  static constexpr std::size_t lead = 32;
  static constexpr std::size_t tail = 31;
  alignas(32) std::uint8_t bytes_[lead + size + tail] = {};
};

}  // namespace bbsad
