#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/desktop_host.h"
#include "platform/headless/headless_host.h"
#include "platform/terminal/terminal_host.h"

namespace bbsad {

// How the show runs: in a window, headless on the emulated card, or in the
// caller's terminal (a BBS door among them).
enum class Mode : std::uint8_t { window, headless, terminal };

// What the command line asks for.
struct CommandLine {
  enum class Action : std::uint8_t { run, help, version, usage_error };
  Action action = Action::run;
  Mode mode = Mode::window;
  std::string picture_path;  // empty: the built-in picture
  DesktopOptions desktop;
  HeadlessOptions headless;
  TerminalOptions terminal;
  // With usage_error: what is wrong. Empty when getopt has already said it
  // (an unknown option, a missing or unwanted argument).
  std::string error;
};

// Reads the options with getopt_long, from the table in option_table.h, so
// --name=value, --name value, unambiguous abbreviations and -- all work as
// in any GNU program. getopt's own complaints go to stderr under the name
// "bbsad"; everything else wrong is returned in error.
CommandLine parse_command_line(int argc, const char* const* argv);

// The --help text, made from the same table: help2man reads it for the
// manual page.
std::string help_text();

}  // namespace bbsad
