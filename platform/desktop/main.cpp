/*
 * Turns the command line into one of five outcomes. Help or version text goes to stdout with
 * status 0, and a usage error goes to stderr with status 2. Otherwise the show runs, headless or
 * in a window, on either the built-in picture or one read from a file.
 */
#include <cstdio>
#include <memory>

#include "artwork/picture.h"
#include "platform/desktop/command_line.h"
#include "platform/files/picture_file.h"

#ifndef BBSAD_VERSION
#define BBSAD_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
  const bbsad::CommandLine line = bbsad::parse_command_line(argc, argv);
  switch (line.mode) {
    case bbsad::CommandLine::Mode::help:
      std::fputs(bbsad::usage_text, stdout);
      return 0;
    case bbsad::CommandLine::Mode::version:
      std::puts("bbsad " BBSAD_VERSION);
      return 0;
    case bbsad::CommandLine::Mode::error:
      std::fprintf(stderr, "bbsad: %s (see bbsad --help)\n", line.error.c_str());
      return 2;
    case bbsad::CommandLine::Mode::headless:
    case bbsad::CommandLine::Mode::show:
      break;
  }
  const bbsad::Picture* picture = &bbsad::built_in_picture;
  const bbsad::ColourTable* colours = &bbsad::built_in_colour_table;
  // These are filled only when a picture path is given. A file that fails its check ends the
  // program with status 1, after its warnings and then its error are printed.
  static auto chosen = std::make_unique<bbsad::Picture>();
  static bbsad::ColourTable chosen_colours;
  if (!line.picture_path.empty()) {
    const bbsad::PictureCheck check =
        bbsad::read_picture_file(line.picture_path, *chosen, chosen_colours);
    for (const auto& warning : check.warnings) std::fprintf(stderr, "bbsad: %s\n", warning.c_str());
    if (!check.ok()) {
      std::fprintf(stderr, "bbsad: %s\n", check.error.c_str());
      return 1;
    }
    picture = chosen.get();
    colours = &chosen_colours;
  }
  // Headless and show modes share the picture choice above and differ only in which runner gets
  // it.
  if (line.mode == bbsad::CommandLine::Mode::headless) {
    return bbsad::run_headless(line.headless, *picture, *colours, stdout, stderr);
  }
  return bbsad::run_desktop(line.desktop, *picture, *colours);
}
