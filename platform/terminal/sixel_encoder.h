#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/emulated/emulated_adapter.h"

namespace bbsad {

// The card's screen as sixel graphics, in its own 256 colours: every colour register
// from the DAC, no dithering, one sixel pixel per screen pixel. Our own encoder rather
// than libsixel's: it writes rows from a given one on into an image that leaves the
// rows above it as they are (a transparent background), so a frame sends only the fire
// band, and it sets the registers so that xterm shows each DAC level as near as a
// percentage allows.
class SixelEncoder {
 public:
  // The first row the fire band's images draw: the fire starts at row 409, and sixel
  // rows come in sixes.
  static constexpr int band_row = 408;

  // The whole screen from the cursor's place (the host puts it top left).
  void write_screen(const EmulatedAdapter& card, std::string& out);
  // Rows band_row to 479, when they changed since the last image; true if written.
  bool write_band(const EmulatedAdapter& card, std::string& out);

  // The percentage sent for an 8-bit level, and what xterm shows for a percentage.
  static int percent_for(std::uint8_t level);
  static std::uint8_t shown_level(int percent);

 private:
  void write_image(const EmulatedAdapter& card, int first_row, std::string& out);
  void write_sixel_row(const std::uint8_t* pixels, int rows, std::string& out);

  std::vector<std::uint8_t> band_sent_;
  // Scratch for one sixel row: per colour, its six bits in every column.
  std::vector<std::uint8_t> bits_ = std::vector<std::uint8_t>(std::size_t{256} * 640);
  std::array<int, 256> first_column_{};
  std::array<int, 256> end_column_{};
};

}  // namespace bbsad
