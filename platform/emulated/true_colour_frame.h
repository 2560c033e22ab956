#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/emulated/emulated_adapter.h"

namespace bbsad {

// Where a host's 32-bit pixels keep red, green and blue, and the bits that
// make a pixel opaque.
struct PixelLayout {
  int red_shift;
  int green_shift;
  int blue_shift;
  std::uint32_t opaque;
};
inline constexpr PixelLayout argb8888{16, 8, 0, 0xFF00'0000u};
// Red, green, blue, alpha bytes in memory, as a canvas wants them, on a
// little-endian machine.
inline constexpr PixelLayout rgba_bytes{0, 8, 16, 0xFF00'0000u};

// A host's buffer of 32-bit pixels that shows the 640x480 frame: stride
// pixels from one row to the next, the frame's top left pixel at left, top,
// each frame pixel scale x scale pixels. Whatever falls outside width x
// height is left out.
struct PixelTarget {
  std::uint32_t* pixels;
  std::size_t stride;
  int width;
  int height;
  int left = 0;
  int top = 0;
  int scale = 1;
};

// Keeps a host's 32-bit picture of the card's visible frame up to date by
// converting only what changed: the rows that differ from the last look in
// any bank written since, or all of them when the DAC was written. Once the
// picture is up, a frame of the show writes only bank 4, rows 409 to 479,
// and of those only the rows the flames reach change.
class TrueColourFrame {
 public:
  static constexpr int width = EmulatedAdapter::width;
  static constexpr int height = EmulatedAdapter::height;

  explicit TrueColourFrame(PixelLayout layout) : layout_(layout) {}

  // Rows first .. end - 1 of the frame (none when equal).
  struct Rows {
    int first = 0;
    int end = 0;
    [[nodiscard]] bool empty() const { return first == end; }
    [[nodiscard]] int count() const { return end - first; }
  };
  static constexpr Rows all_rows{0, height};

  // The rows that changed since the last call (all of them on the first),
  // taking in new colours if the DAC changed.
  Rows changes(const EmulatedAdapter& card);
  // Converts rows of the card's frame into the target.
  void draw(const EmulatedAdapter& card, Rows rows, const PixelTarget& target) const;

 private:
  static constexpr std::size_t visible_banks =
      (EmulatedAdapter::visible_size + EmulatedAdapter::bank_size - 1) / EmulatedAdapter::bank_size;

  void convert_colours(const EmulatedAdapter& card);

  PixelLayout layout_;
  std::array<std::uint32_t, 256> colours_{};
  // The card's change counters as last seen; nothing is seen yet.
  bool seen_once_ = false;
  std::uint64_t dac_seen_ = 0;
  std::array<std::uint64_t, visible_banks> banks_seen_{};
  // The colour indices as of the last look.
  std::vector<std::uint8_t> seen_ = std::vector<std::uint8_t>(EmulatedAdapter::visible_size);
};

}  // namespace bbsad
