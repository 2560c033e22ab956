#pragma once

#include "platform/emulated/show_session.h"
#include "platform/terminal/cell_grid.h"
#include "platform/terminal/cell_palette.h"

namespace bbsad {

// The picture's cells above the fire, made once by libchafa's symbol fitting with only
// the symbols the kind can show (for ansi: the blocks, half blocks and shades of CP437),
// then put in the kind's colours. Fills the grid's lines before layout.band_line.
void draw_picture_cells(Artwork artwork, TerminalKind kind, const CellPalette& palette,
                        CellGrid& grid);

// The screen right after start-up as 640x480 RGB: the picture through the colour table,
// with the four bytes at the end of each bank black, as the card shows it.
void picture_rgb(Artwork artwork, std::uint8_t* rgb);

}  // namespace bbsad
