#pragma once

#include <cstdint>

#include "artwork/picture.h"
#include "show/display_adapter.h"

namespace bbsad {

// Writes the five pieces into banks 0 to 4. Both windows are moved to the
// piece's bank, B then A, because cards differ in which window serves writes
// at A000h and many have no window B at all; with only B moved the picture
// would be lost on those. Both windows end at bank 4.
template <DisplayAdapter A, PicturePieces P>
void place_picture(A& adapter, const P& picture) {
  for (std::uint16_t piece = 0; piece < Picture::piece_count; ++piece) {
    adapter.set_window_position(Window::b, piece);
    adapter.set_window_position(Window::a, piece);
    adapter.write_window(0, picture.piece(piece), Picture::piece_words);
  }
}

}  // namespace bbsad
