#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "artwork/picture.h"
#include "platform/app/command_line.h"
#include "platform/files/picture_file.h"

namespace {

constexpr const char* version_text =
    "bbsad " BBSAD_VERSION
    "\n"
    "Copyright (c) 2026 bbsad developers\n"
    "MIT License: free to use, copy, change and share; no warranty (see LICENSE).\n";

// Writes text to standard output and makes sure it got there: a full disk
// or a closed pipe is an error, not a quiet success.
int print_to_stdout(const std::string& text) {
  errno = 0;
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "bbsad: cannot write to standard output: %s\n",
                 errno != 0 ? std::strerror(errno) : "write error");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bbsad::CommandLine line = bbsad::parse_command_line(argc, argv);
  switch (line.action) {
    case bbsad::CommandLine::Action::help:
      return print_to_stdout(bbsad::help_text());
    case bbsad::CommandLine::Action::version:
      return print_to_stdout(version_text);
    case bbsad::CommandLine::Action::usage_error:
      if (!line.error.empty()) std::fprintf(stderr, "bbsad: %s\n", line.error.c_str());
      std::fputs("Try 'bbsad --help' for more information.\n", stderr);
      return 2;
    case bbsad::CommandLine::Action::run:
      break;
  }
  const bbsad::Picture* picture = &bbsad::built_in_picture;
  const bbsad::ColourTable* colours = &bbsad::built_in_colour_table;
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
  if (line.mode == bbsad::Mode::headless) {
    return bbsad::run_headless(line.headless, {*picture, *colours}, stdout, stderr);
  }
  return bbsad::run_desktop(line.desktop, {*picture, *colours});
}
