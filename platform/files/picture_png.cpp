/*
 * Writes a 640x480 picture as an 8-bit indexed PNG with a full 256-entry palette, through libpng
 * onto a given stream. write_picture_png hands this encoder to write_file_atomically, so the file
 * appears whole or not at all.
 */
#include "platform/files/picture_png.h"

#include <png.h>

#include <csetjmp>

#include "platform/files/atomic_file.h"

namespace bbsad {

bool encode_picture_png(std::FILE* stream, PictureIndices indices, PicturePalette palette) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // A libpng error later in encoding longjmps back here, which frees both structures and returns
  // false.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {  // NOLINT: libpng reports errors so
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, stream);
  png_set_IHDR(png, info, picture_png_width, picture_png_height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (std::size_t i = 0; i < 256; ++i) {
    // Each entry takes three consecutive bytes: entry 2 is palette[6] to palette[8].
    colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (std::size_t row = 0; row < picture_png_height; ++row) {
    // Rows are read straight from indices, 640 bytes each, top row first.
    png_write_row(png, indices.data() + row * picture_png_width);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string write_picture_png(const std::string& path, PictureIndices indices,
                              PicturePalette palette) {
  return write_file_atomically(
      path, [&](std::FILE* stream) { return encode_picture_png(stream, indices, palette); });
}

}  // namespace bbsad
