#include <algorithm>

#include "platform/terminal/cell_grid.h"

namespace bbsad {

namespace {
constexpr int least_columns = 80;
constexpr int least_lines = 25;
constexpr int most_columns = 320;
constexpr int fire_row = 409;
constexpr int screen_height = 480;
}  // namespace

CellLayout CellLayout::for_terminal(CellSize size) {
  CellLayout layout;
  layout.terminal = {std::max(size.columns, least_columns), std::max(size.lines, least_lines)};
  const int columns = layout.terminal.columns;
  const int lines = layout.terminal.lines;
  // The 80x25 shape: a BBS screen's proportions, which the picture was made for.
  if (columns * least_lines >= lines * least_columns) {
    layout.lines = lines;
    layout.columns = lines * least_columns / least_lines;
  } else {
    layout.columns = columns;
    layout.lines = columns * least_lines / least_columns;
  }
  // Beyond 320 columns a cell would be narrower than two pixels: keep the shape there.
  if (layout.columns > most_columns) {
    layout.columns = most_columns;
    layout.lines = most_columns * least_lines / least_columns;
  }
  layout.left = (columns - layout.columns) / 2;
  layout.top = (lines - layout.lines) / 2;
  // The line whose pixel rows hold row 409: the last one starting at or above it.
  layout.band_line = fire_row * layout.lines / screen_height;
  return layout;
}

}  // namespace bbsad
