#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/terminal/screen_encoder.h"

namespace bbsad {

// One character cell as the encoder means it: a symbol (a Unicode code point from the
// block elements, or a space) in a foreground and a background colour. Colours are
// indices of the kind's palette (ansi 0..15, colour256 0..255) or 0xRRGGBB (truecolor).
struct Cell {
  std::uint32_t symbol = ' ';
  std::uint32_t foreground = 0;
  std::uint32_t background = 0;
  bool operator==(const Cell&) const = default;
};

// The block elements the cells use; each has a CP437 byte.
namespace symbols {
inline constexpr std::uint32_t space = 0x20;
inline constexpr std::uint32_t upper_half = 0x2580;
inline constexpr std::uint32_t lower_half = 0x2584;
inline constexpr std::uint32_t full = 0x2588;
inline constexpr std::uint32_t left_half = 0x258C;
inline constexpr std::uint32_t right_half = 0x2590;
inline constexpr std::uint32_t light_shade = 0x2591;
inline constexpr std::uint32_t medium_shade = 0x2592;
inline constexpr std::uint32_t dark_shade = 0x2593;
}  // namespace symbols

// Where the screen's 640x480 pixels land in the terminal: an area of the 80x25 shape,
// as large as the terminal holds, centred. Each cell is two half-cells stacked, and
// each half-cell stands for a rectangle of screen pixels.
struct CellLayout {
  CellSize terminal;
  int columns = 80;  // the area's
  int lines = 25;
  int left = 0;  // the area's first column and line in the terminal
  int top = 0;
  // The first area line whose pixels reach the fire region (row 409 on): from it on,
  // cells follow the card every frame; above it they are the picture's, made once.
  int band_line = 0;

  static CellLayout for_terminal(CellSize size);
  // Screen pixel columns [first, end) of area column c; rows of half-line h (0..2*lines).
  [[nodiscard]] int column_start(int c) const { return c * 640 / columns; }
  [[nodiscard]] int half_line_start(int h) const { return h * 480 / (2 * lines); }
  [[nodiscard]] bool is_bottom_right(int line, int column) const {
    return top + line == terminal.lines - 1 && left + column == terminal.columns - 1;
  }
};

// Where cell (line, column) is in a row-major array of `columns` a line.
constexpr std::size_t cell_index(int line, int column, int columns) {
  return static_cast<std::size_t>(line) * static_cast<std::size_t>(columns) +
         static_cast<std::size_t>(column);
}

// Cells of the area, line after line.
struct CellGrid {
  CellLayout layout;
  std::vector<Cell> cells;
  Cell& at(int line, int column) { return cells[cell_index(line, column, layout.columns)]; }
  [[nodiscard]] const Cell& at(int line, int column) const {
    return cells[cell_index(line, column, layout.columns)];
  }
};

}  // namespace bbsad
