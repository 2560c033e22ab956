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

// The visible 640x480 frame in 32-bit colour, kept up to date with the card
// by converting only what changed: a bank that was written since the last
// update, or everything when the DAC was. Once the picture is up, a frame of
// the show changes only bank 4, so only rows 409 to 479 are converted.
class TrueColourFrame {
 public:
  static constexpr std::size_t width = EmulatedAdapter::width;
  static constexpr std::size_t height = EmulatedAdapter::height;

  explicit TrueColourFrame(PixelLayout layout) : layout_(layout) {}

  // Rows first .. end - 1 changed in the last update (none when equal).
  struct Rows {
    std::size_t first = 0;
    std::size_t end = 0;
    [[nodiscard]] bool empty() const { return first == end; }
    [[nodiscard]] std::size_t count() const { return end - first; }
  };

  Rows update(const EmulatedAdapter& card);
  [[nodiscard]] const std::uint32_t* pixels() const { return pixels_.data(); }

 private:
  static constexpr std::size_t visible_banks =
      (EmulatedAdapter::visible_size + EmulatedAdapter::bank_size - 1) / EmulatedAdapter::bank_size;

  void convert_colours(const EmulatedAdapter& card);
  void convert_bank(const EmulatedAdapter& card, std::size_t bank);

  PixelLayout layout_;
  std::array<std::uint32_t, 256> colours_{};
  std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(EmulatedAdapter::visible_size);
  // The card's change counters as last converted; nothing is converted yet.
  bool converted_once_ = false;
  std::uint64_t dac_seen_ = 0;
  std::array<std::uint64_t, visible_banks> banks_seen_{};
};

}  // namespace bbsad
