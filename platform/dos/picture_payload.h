#pragma once

#include <cstdint>

#include "artwork/colour_table.h"
#include "artwork/picture.h"

namespace bbsad::dos {

// The picture as a DOS ad carries it. It opens the EXE's memory image (the
// load segment, just past the PSP) and the program's own segment begins on
// the paragraph after it, so every ad runs the same code whatever its
// picture's size:
//   PayloadHeader
//   colour_bytes (192) bytes: the picture's own colours, red, green and
//     blue for entries 192 to 255
//   stream_bytes bytes: one raw LZMA stream (lzma_decoder.h: lc=0, lp=0,
//     pb=0, a 64 KiB dictionary) of the first stream_pieces pieces, all
//     65,536 bytes of each, in order; the pieces after them are all zero
//     (piece 4, the fire's, always is)
// One stream rather than one per piece, so that a piece's matches reach
// back into the piece before it. All numbers are little-endian.
struct [[gnu::packed]] PayloadHeader {
  std::uint32_t stream_bytes;
  std::uint16_t stream_pieces;
  std::uint16_t colour_bytes;
  std::uint16_t header_bytes;  // this header's size, so that a longer one can follow
};
static_assert(sizeof(PayloadHeader) == 10);

inline constexpr std::uint16_t picture_colour_bytes =
    ColourTable::size - 3 * ColourTable::fire_entries;  // 192

// Beyond the program's 64 KiB segment (code, near data, stack) lies the
// 64 KiB buffer the pieces are decompressed into, in turn (the stream's
// ring); DOS must grant both.
inline constexpr std::uint32_t program_segment_bytes = 0x10000;
inline constexpr std::uint32_t memory_after_payload = 2 * program_segment_bytes;

}  // namespace bbsad::dos
