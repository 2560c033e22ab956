#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "artwork/picture.h"
#include "platform/app/command_line.h"
#include "platform/files/picture_file.h"
#include "platform/terminal/door.h"
#include "platform/terminal/terminal_host.h"

#ifndef BBSAD_BOARD_NAME
#define BBSAD_BOARD_NAME "bbsad"
#endif

namespace {

constexpr const char* version_text =
    "bbsad " BBSAD_VERSION
    "\n"
    "Copyright (c) 2026 bbsad developers\n"
    "MIT License: free to use, copy, change and share; no warranty (see LICENSE).\n";

// Writes text to standard output and makes sure it got there: a full disk
// or a closed pipe is an error, not a quiet success.
int print_to_stdout(const std::string& text) {
  // In one write where the system takes it whole, not in stdio's 4 KiB
  // pieces: a reader that stops at the line it wants (grep -q) has the whole
  // text by then, and nothing is refused.
  std::string_view left = text;
  while (!left.empty()) {
    const ssize_t done = write(STDOUT_FILENO, left.data(), left.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      std::fprintf(stderr, "bbsad: cannot write to standard output: %s\n",
                   done < 0 ? std::strerror(errno) : "write error");
      return 1;
    }
    left.remove_prefix(static_cast<std::size_t>(done));
  }
  return 0;
}

// The --ans screen's title: the built-in ad's name, or the picture file's
// name without its folder and extension (a picture carries no name of its own).
std::string ans_title(const std::string& picture_path) {
  if (picture_path.empty()) return BBSAD_BOARD_NAME;
  const std::string file = std::filesystem::path(picture_path).stem().string();
  return file.empty() ? BBSAD_BOARD_NAME : file;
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
    bbsad::HeadlessOptions options = line.headless;
    options.ans_title = ans_title(line.picture_path);
    return bbsad::run_headless(options, {*picture, *colours}, stdout, stderr);
  }
  if (line.mode == bbsad::Mode::terminal) {
    if (!line.terminal.door_path.empty()) {
      return bbsad::run_door(line.terminal, {*picture, *colours}, stderr);
    }
    return bbsad::run_terminal(line.terminal, {*picture, *colours}, stderr);
  }
  return bbsad::run_desktop(line.desktop, {*picture, *colours});
}
