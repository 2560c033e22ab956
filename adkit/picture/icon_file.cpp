/*
 * Writes the icon from draw_icon as an 8-bit RGBA PNG through libpng. The pixels are drawn before
 * the file is opened, and the encoder runs as the callback of write_file_atomically, whose result
 * is returned to the caller.
 */
#include "adkit/picture/icon_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "adkit/picture/icon.h"
#include "platform/files/atomic_file.h"

namespace bbsad {
namespace {

bool encode_rgba_png(std::FILE* stream, const std::vector<std::uint8_t>& rgba, int size) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this setjmp, which frees its structures and returns
  // false; nothing after it may own resources that would leak on that jump.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {  // NOLINT: libpng reports errors so
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, stream);
  const auto side = static_cast<png_uint_32>(size);
  png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::size_t row = 0; row < side; ++row) {
    // Each row is size * 4 bytes, matching the row-after-row RGBA layout draw_icon returns.
    png_write_row(png, rgba.data() + row * side * 4);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string write_icon_png(const std::string& path, const Picture& picture,
                           const ColourTable& colours, int size) {
  const std::vector<std::uint8_t> rgba = draw_icon(picture, colours, size);
  return write_file_atomically(
      path, [&](std::FILE* stream) { return encode_rgba_png(stream, rgba, size); });
}

}  // namespace bbsad
