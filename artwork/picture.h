#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "artwork/colour_table.h"

namespace bbsad {

// The advertisement: 640x480 colour indices, row after row, in five pieces
// of 64 KiB (piece j starts at picture byte 65,536 x j). Only the first
// 65,532 bytes of a piece are ever written to the screen.
struct Picture {
  static constexpr std::size_t piece_count = 5;
  static constexpr std::size_t piece_size = 65'536;
  static constexpr std::size_t piece_pixels = 65'532;
  static constexpr std::uint16_t piece_words = piece_pixels / 4;  // 16,383 moves of 32 bits
  static constexpr std::size_t width = 640;
  static constexpr std::size_t height = 480;
  static constexpr std::size_t area_end = 4 * piece_size;  // the fire region starts here

  std::uint8_t pieces[piece_count][piece_size];

  [[nodiscard]] const std::uint8_t* piece(std::uint16_t index) const { return pieces[index]; }
};

// What the picture stage writes from: the Picture itself, or a host's own
// store that gives each piece's 65,532 bytes in turn (the DOS program
// decompresses them one at a time).
template <class P>
concept PicturePieces = requires(const P& picture, std::uint16_t index) {
  { picture.piece(index) } -> std::convertible_to<const std::uint8_t*>;
};

// Made by the build from assets/picture.png: its pixels, and the colour
// table with its palette's entries 192..255.
extern const Picture built_in_picture;
extern const ColourTable built_in_colour_table;

}  // namespace bbsad
