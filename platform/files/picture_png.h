#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace bbsad {

inline constexpr std::size_t picture_png_width = 640;
inline constexpr std::size_t picture_png_height = 480;

using PictureIndices = std::span<const std::uint8_t, picture_png_width * picture_png_height>;
using PicturePalette =
    std::span<const std::uint8_t, std::size_t{256} * 3>;  // 8-bit red, green, blue

// A 640x480 screen or picture as an 8-bit indexed PNG with all 256
// colours in its palette, so that an indexed-palette editor keeps the
// indices. False when it could not be written.
bool encode_picture_png(std::FILE* stream, PictureIndices indices, PicturePalette palette);

// The PNG written as write_file_atomically writes (whole or not at all).
// Returns an error naming the path and the reason, or empty.
std::string write_picture_png(const std::string& path, PictureIndices indices,
                              PicturePalette palette);

}  // namespace bbsad
