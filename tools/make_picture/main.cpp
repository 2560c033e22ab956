// bbsad-make-picture: draws an advertisement from its text description and
// writes it as the show's picture, a 640x480 PNG indexed into the show's
// colour table.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "artwork/colour_table.h"
#include "platform/headless/screen_capture.h"
#include "tools/make_picture/ad_description.h"
#include "tools/make_picture/advertisement.h"

namespace {

constexpr const char* usage =
    "usage: bbsad-make-picture DESCRIPTION OUTPUT.png\n"
    "Draws the advertisement that DESCRIPTION describes (see assets/ad.txt) and\n"
    "writes it as a 640x480 8-bit indexed PNG in the show's colours.\n";

// Reads a whole file; on failure says why in error.
std::string read_text(const std::string& path, std::string& error) {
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
  if (std::ferror(file) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
  }
  std::fclose(file);
  return text;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "bbsad-make-picture: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string description_path = argv[1];
  const std::string output_path = argv[2];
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

  bbsad::ScreenCapture picture;
  picture.indices = ad.indices;
  for (std::size_t i = 0; i < picture.palette.size(); ++i) {
    picture.palette[i] = bbsad::EmulatedAdapter::expand_level(bbsad::colour_table.levels[i]);
  }
  error = bbsad::write_indexed_png(output_path, picture);
  if (!error.empty()) {
    return fail(error);
  }
  std::fprintf(stderr, "bbsad-make-picture: wrote %s\n", output_path.c_str());
  return 0;
}
