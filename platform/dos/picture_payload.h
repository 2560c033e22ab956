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
//   the five pieces' first 65,532 bytes, each an LZ4 block, in order; a
//     piece of 0 bytes is all zero (as piece 4 always is: it is the fire's)
// All numbers are little-endian.
struct PayloadHeader {
  std::uint32_t piece_bytes[Picture::piece_count];  // each piece's compressed size
  std::uint16_t colour_bytes;
  std::uint16_t header_bytes;  // this header's size, so that a longer one can follow
};
static_assert(sizeof(PayloadHeader) == 24);

inline constexpr std::uint16_t picture_colour_bytes =
    ColourTable::size - 3 * ColourTable::fire_entries;  // 192

// Beyond the program's 64 KiB segment (code, near data, stack) lies the
// 64 KiB buffer each piece is decompressed into; DOS must grant both.
inline constexpr std::uint32_t program_segment_bytes = 0x10000;
inline constexpr std::uint32_t memory_after_payload = 2 * program_segment_bytes;

}  // namespace bbsad::dos
