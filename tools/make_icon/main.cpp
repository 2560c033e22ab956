// bbsad-make-icon: draws the program's icon from a picture, as a PNG with
// transparency, for the desktop's icon theme.
#include <png.h>

#include <charconv>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adkit/picture/icon.h"
#include "platform/files/atomic_file.h"
#include "platform/files/picture_file.h"

namespace {

constexpr const char* usage =
    "usage: bbsad-make-icon PICTURE.png SIZE ICON.png\n"
    "Draws the emblem of the show's picture as a SIZE x SIZE icon (16 to 512).\n";

bool encode_rgba_png(std::FILE* stream, const std::vector<std::uint8_t>& rgba, int size) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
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
    png_write_row(png, rgba.data() + row * side * 4);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string_view size_text = argv[2];
  int size = 0;
  const auto [end, status] =
      std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  if (status != std::errc{} || end != size_text.data() + size_text.size() || size < 16 ||
      size > 512) {
    std::fprintf(stderr, "bbsad-make-icon: SIZE must be a whole number from 16 to 512, not '%s'\n",
                 argv[2]);
    return 2;
  }
  auto picture = std::make_unique<bbsad::Picture>();
  bbsad::ColourTable colours{};
  const bbsad::PictureCheck check = bbsad::read_picture_file(argv[1], *picture, colours);
  if (!check.ok()) {
    std::fprintf(stderr, "bbsad-make-icon: %s\n", check.error.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> rgba = bbsad::draw_icon(*picture, colours, size);
  const std::string error = bbsad::write_file_atomically(
      argv[3], [&](std::FILE* stream) { return encode_rgba_png(stream, rgba, size); });
  if (!error.empty()) {
    std::fprintf(stderr, "bbsad-make-icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
