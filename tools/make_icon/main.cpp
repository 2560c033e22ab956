// bbsad-make-icon: draws the program's icon from a picture, as a PNG with
// transparency, for the desktop's icon theme.
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "adkit/picture/icon_file.h"
#include "platform/files/picture_file.h"

namespace {

constexpr const char* usage =
    "usage: bbsad-make-icon PICTURE.png SIZE ICON.png\n"
    "Draws the emblem of the show's picture as a SIZE x SIZE icon (16 to 512).\n";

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
  const std::string error = bbsad::write_icon_png(argv[3], *picture, colours, size);
  if (!error.empty()) {
    std::fprintf(stderr, "bbsad-make-icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
