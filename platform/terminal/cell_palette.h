#pragma once

#include <array>
#include <cstdint>

#include "platform/terminal/cell_grid.h"

namespace bbsad {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The 16 colours of a VGA text screen as BBS clients show them, in SGR order: 0..7 are
// SGR 30..37 (and 40..47), 8..15 the same with bold (or, as backgrounds, with blink
// under iCE colours).
const std::array<Rgb, 16>& vga_colours();
// xterm's 256 colours (the 6x6x6 cube and 24 greys from 16 on).
Rgb xterm_colour(int index);

// Picks each kind's cell colours. The tables are made once per process and shared.
class CellPalette {
 public:
  explicit CellPalette(TerminalKind kind, bool ice_colours);

  // The kind's colour nearest to `rgb`: a palette index, or 0xRRGGBB for truecolor.
  [[nodiscard]] std::uint32_t nearest(Rgb rgb) const {
    if (nearest_table_ == nullptr) {
      return (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | rgb.blue;
    }
    // Five bits of each channel.
    return nearest_table_[((rgb.red >> 3) << 10) | ((rgb.green >> 3) << 5) | (rgb.blue >> 3)];
  }
  // The cell showing `top` over `bottom` (two colours from nearest()).
  [[nodiscard]] Cell half_blocks(std::uint32_t top, std::uint32_t bottom) const;
  // A cell of any symbol in any two colours (from nearest()), made showable: the ansi
  // kind without iCE colours cannot show a bright background, so the symbol is turned
  // around where it has an opposite, else the background is dimmed.
  [[nodiscard]] Cell showable(Cell cell) const;

 private:
  TerminalKind kind_;
  bool ice_colours_;
  const std::uint8_t* nearest_table_ = nullptr;  // 32x32x32 colours -> index
  const Cell* pair_table_ = nullptr;             // ansi: 16x16 half-block pairs
};

}  // namespace bbsad
