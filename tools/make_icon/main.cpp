// bbsad-make-icon: draws the program's icon from a picture, as a PNG with
// transparency, for the desktop's icon theme.
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "adkit/install/tool_version.h"
#include "adkit/picture/icon_file.h"
#include "platform/files/picture_file.h"

namespace {

// Printed for -h or --help, or on stderr before exit status 2 for a wrong argument count.
constexpr const char* usage =
    "Usage: bbsad-make-icon PICTURE.png SIZE ICON.png\n"
    "\n"
    "Draws the emblem of the show's picture as a SIZE x SIZE icon (16 to 512), a\n"
    "PNG whose ground around the emblem is transparent: the build's step to the\n"
    "desktop's and the web page's icons.\n"
    "\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and the licence, and exit\n";

}  // namespace

// Help and version are recognised only as the first argument, then exactly three operands are
// needed.
int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") return bbsad::print_tool_text("bbsad-make-icon", usage);
  if (first == "--version") {
    return bbsad::print_tool_version("bbsad-make-icon", bbsad::ToolLicence::mit);
  }
  if (argc != 4) {
    std::fputs(usage, stderr);
    return 2;
  }
  // from_chars must consume the whole text and land in 16..512. "64px" stops at 'p' and fails the
  // end check. "+64" is refused because from_chars takes no plus sign. "9999999999" gives
  // result_out_of_range.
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
  // Unlike bbsad-make-dos-exe, the check's warnings are not printed here; only the error is.
  auto picture = std::make_unique<bbsad::Picture>();
  bbsad::ColourTable colours{};
  const bbsad::PictureCheck check = bbsad::read_picture_file(argv[1], *picture, colours);
  if (!check.ok()) {
    std::fprintf(stderr, "bbsad-make-icon: %s\n", check.error.c_str());
    return 1;
  }
  // The validated size and the read picture and colours go to write_icon_png, whose error string
  // becomes exit status 1.
  const std::string error = bbsad::write_icon_png(argv[3], *picture, colours, size);
  if (!error.empty()) {
    std::fprintf(stderr, "bbsad-make-icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
