// bbsad-make-picture: draws an advertisement from its text description, or
// converts any artwork, and writes it as the show's picture: a 640x480 PNG
// indexed into the show's colour table.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <getopt.h>
#include <pango/pangocairo.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adkit/description/ad_description.h"
#include "adkit/drawing/advertisement.h"
#include "adkit/import/fitted_artwork.h"
#include "adkit/import/own_colours.h"
#include "adkit/install/tool_version.h"
#include "artwork/colour_table.h"
#include "platform/emulated/emulated_adapter.h"
#include "platform/files/picture_png.h"

namespace {

// Printed for -h or --help, or on stderr after usage_error's message, with exit status 2.
constexpr const char* usage =
    "Usage: bbsad-make-picture DESCRIPTION OUTPUT.png\n"
    "       bbsad-make-picture --from ARTWORK [--fill] [--dither] OUTPUT.png\n"
    "\n"
    "Draws the advertisement that DESCRIPTION describes (see assets/ad.txt) and\n"
    "writes it as a 640x480 8-bit indexed PNG in the show's colours.\n"
    "\n"
    "With --from, converts ARTWORK (a PNG, JPEG, GIF or BMP) instead: it is\n"
    "scaled to fit above the fire (640x409, black around it), up to 64 colours of\n"
    "its own are chosen for palette entries 192 to 255, and every pixel becomes\n"
    "the nearest of those and of the fire's colours.\n"
    "\n"
    "ARTWORK is told by its first bytes, not its name. It may be at most 16384\n"
    "pixels a side and a 64 MiB file; a PNG, GIF or BMP at most 4096x4096 pixels\n"
    "(64 MiB decoded), a progressive JPEG as much as fits the same 64 MiB. A\n"
    "sequential JPEG, a camera's photo, is decoded at a reduced size.\n"
    "\n"
    "  --from ARTWORK  the artwork to convert\n"
    "  --fill          cover the whole area, cropping what overhangs\n"
    "  --dither        mix neighbouring pixels for the in-between shades (photos)\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the version and the licence, and exit\n"
    "\n"
    "Exit status: 0 when the picture was written, 1 when the description or the\n"
    "artwork cannot make one (nothing is written), 2 for a wrong command line.\n";

// Reads a whole file; on failure says why in error.
std::string read_text(const std::string& path, std::string& error) {
  // Opened in binary mode so the bytes arrive as stored. On open failure the result is empty and
  // error says why.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return {};
  }
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
  }
  // fread returning 0 means either end of file or a read error, and ferror tells them apart. After
  // a read error, the text read so far is still returned, but callers test error first.
  if (std::ferror(file) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
  }
  std::fclose(file);
  return text;
}

// Writes the message on stderr and returns 1, the status for a description or artwork that cannot
// make a picture.
int fail(const std::string& message) {
  std::fprintf(stderr, "bbsad-make-picture: %s\n", message.c_str());
  return 1;
}

// Shared by both modes. The index count must equal PictureIndices::extent, the 640x480 = 307200
// pixels, before a PictureIndices view over the vector is handed to write_picture_png.
int write_picture(const std::string& path, const std::vector<std::uint8_t>& indices,
                  const std::array<std::uint8_t, bbsad::EmulatedAdapter::dac_size>& palette) {
  if (indices.size() != bbsad::PictureIndices::extent) {
    return fail("the picture for " + path + " has " + std::to_string(indices.size()) +
                " pixels, not 640x480");
  }
  if (const std::string error = bbsad::write_picture_png(
          path, bbsad::PictureIndices(indices.data(), bbsad::PictureIndices::extent), palette);
      !error.empty()) {
    return fail(error);
  }
  std::fprintf(stderr, "bbsad-make-picture: wrote %s\n", path.c_str());
  return 0;
}

// Reads, parses and draws in turn, and each step's error stops before anything is written. Notes
// and warnings are printed only after drawing succeeded.
int draw_from_description(const std::string& description_path, const std::string& output_path) {
  std::string error;
  const std::string text = read_text(description_path, error);
  if (!error.empty()) {
    return fail(error);
  }
  const bbsad::AdParse parsed = bbsad::parse_ad_description(text, description_path);
  if (!parsed.error.empty()) {
    return fail(parsed.error);
  }
  const bbsad::Advertisement ad = bbsad::draw_advertisement(parsed.ad, description_path);
  if (!ad.error.empty()) {
    return fail(ad.error);
  }
  for (const std::string& note : ad.notes) {
    std::fprintf(stderr, "bbsad-make-picture: %s\n", note.c_str());
  }
  for (const std::string& warning : ad.warnings) {
    std::fprintf(stderr, "bbsad-make-picture: warning: %s\n", warning.c_str());
  }
  // Every DAC entry is taken from colour_table.levels through expand_level, so the PNG carries the
  // show's fixed palette rather than one chosen for the picture.
  std::array<std::uint8_t, bbsad::EmulatedAdapter::dac_size> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = bbsad::EmulatedAdapter::expand_level(bbsad::colour_table.levels[i]);
  }
  return write_picture(output_path, ad.indices, palette);
}

int convert_artwork(const std::string& artwork_path, bbsad::Fit fit, bool dither,
                    const std::string& output_path) {
  // The artwork is fitted by fit_artwork. choose_own_colours then gives both the indices and a
  // palette of the artwork's own, which write_picture receives in place of the fixed one.
  const bbsad::FittedArtwork art = bbsad::fit_artwork(artwork_path, fit);
  if (!art.error.empty()) {
    return fail(art.error);
  }
  const bbsad::OwnColourPicture picture = bbsad::choose_own_colours(art.rgb, dither);
  if (!picture.error.empty()) {
    return fail(artwork_path + ": " + picture.error);
  }
  return write_picture(output_path, picture.indices, picture.palette);
}

// Prints the message and the whole usage on stderr, and returns 2.
int usage_error(const char* message) {
  std::fprintf(stderr, "bbsad-make-picture: %s\n%s", message, usage);
  return 2;
}

// Pango, cairo and fontconfig keep their fonts for the life of the
// process; handing them back before exit leaves the sanitizer build's leak
// check only what was really lost.
void release_font_caches() {
  // Order: the default Pango font map is dropped first, then cairo's static data, then fontconfig.
  pango_cairo_font_map_set_default(nullptr);
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace

int main(int argc, char** argv) {
  // Codes from 256 up lie above every character a short option can return, so they never clash
  // with 'h'.
  enum : int { from = 256, fill, dither, version };
  const option options[] = {
      {"from", required_argument, nullptr, from}, {"fill", no_argument, nullptr, fill},
      {"dither", no_argument, nullptr, dither},   {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, version}, {nullptr, 0, nullptr, 0},
  };
  std::string artwork_path;
  bbsad::Fit fit = bbsad::Fit::whole;
  bool dithered = false;
  bool fit_given = false;
  opterr = 0;
  // The leading '+' stops at the first operand, so options must come first. "ad.txt --fill
  // out.png" leaves three operands and is refused. With opterr at 0, getopt_long prints nothing
  // itself.
  for (int choice = 0; (choice = getopt_long(argc, argv, "+h", options, nullptr)) != -1;) {
    switch (choice) {
      case 'h':
        return bbsad::print_tool_text("bbsad-make-picture", usage);
      case version:
        return bbsad::print_tool_version("bbsad-make-picture", bbsad::ToolLicence::gpl3);
      case from:
        artwork_path = optarg;
        break;
      case fill:
        fit = bbsad::Fit::fill;
        fit_given = true;
        break;
      case dither:
        dithered = true;
        fit_given = true;
        break;
      // For --from without a value, getopt_long sets optopt to the option's code, from, which
      // picks the clearer message. Any other failure is called unknown.
      default:
        return usage_error(optopt == from ? "--from needs the artwork's file name"
                                          : "unknown option");
    }
  }
  const int operands = argc - optind;
  if (artwork_path.empty()) {
    if (fit_given) return usage_error("--fill and --dither go with --from");
    if (operands != 2) return usage_error("needs DESCRIPTION and OUTPUT.png");
    // Only the description path calls release_font_caches, after drawing has finished and its
    // status is kept for the return.
    const int status = draw_from_description(argv[optind], argv[optind + 1]);
    release_font_caches();
    return status;
  }
  // With --from, the one operand is the output PNG.
  if (operands != 1) return usage_error("--from needs exactly one OUTPUT.png");
  return convert_artwork(artwork_path, fit, dithered, argv[optind]);
}
