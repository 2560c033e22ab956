/*
 * Parses the window and headless options by hand, comparing each argv entry with fixed spellings
 * and taking a value from the entry after it. --help and --version return at once, each checked
 * value is written straight into the result, and flags record what was seen so that after the loop
 * the mode can be settled and combinations refused. Every error returns a fresh CommandLine built
 * by failure, holding the error mode and the message.
 */
#include "platform/desktop/command_line.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#ifndef BBSAD_VERSION
// Used when the build does not define a version.
#define BBSAD_VERSION "0.0.0"
#endif

namespace bbsad {

const char* const version_text =
    "bbsad " BBSAD_VERSION
    "\n"
    "Copyright (c) 2026 bbsad developers\n"
    "MIT License: free to use, copy, change and share; no warranty (see LICENSE).\n";

// Written out by hand rather than built from a table, so it has to be kept in step with the checks
// below.
const char* const usage_text =
    "Usage: bbsad [--picture FILE] [--fullscreen] [--scale N]\n"
    "  or:  bbsad --headless --frames N [--picture FILE] [--png|--raw|--gif FILE]...\n"
    "\n"
    "Shows the advertisement with its fire until Esc.\n"
    "\n"
    "  --picture FILE   show FILE.png (640x480, 8-bit indexed) instead of the\n"
    "                   built-in picture; check it with bbsad-check-picture\n"
    "  --fullscreen     start in fullscreen (Alt+Enter or F11 toggles it)\n"
    "  --scale N        window size as N times 640x480 (1 to 8)\n"
    "  --headless       no window: run N frames on the emulated card and print\n"
    "                   the SHA-256 of the visible screen's colour indices\n"
    "  --frames N       how many frames the headless run shows (0: after start-up)\n"
    "  --png FILE       save that screen as an 8-bit indexed PNG\n"
    "  --raw FILE       save its 307,200 colour indices, row after row\n"
    "  --gif FILE       save frames 1 to N as a looping animated GIF\n"
    "  --gif-every K    one GIF frame for every K frames (default 2, 30 a second)\n"
    "  --help           this text\n"
    "  --version        the program's version and licence\n"
    "\n"
    "Keys in the window:\n"
    "  Esc              end the show\n"
    "  Alt+Enter, F11   fullscreen on and off\n"
    "  F12, PrintScreen  save the screen as bbsad-NNNN.png in the current directory\n"
    "\n"
    "Without a display the window cannot open: bbsad says so and exits with 1.\n"
    "Bad options exit with 2.\n";

namespace {

template <class Number>
bool parse_number(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, value);
  return !text.empty() && status == std::errc{} && stop == end;
}

CommandLine failure(std::string message) {
  CommandLine line;
  line.mode = CommandLine::Mode::error;
  line.error = std::move(message);
  return line;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine line;
  bool headless = false;
  bool frames_given = false;
  bool window_option = false;
  bool gif_every_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Takes the next argv entry as the value and steps i over it, so a following option such as
    // --fullscreen is taken as the value; false only when argv has run out.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view text;
    // Help and version end the parse where they stand: later options are not read, and earlier
    // errors have already returned.
    if (option == "--help" || option == "-h") {
      line.mode = CommandLine::Mode::help;
      return line;
    }
    if (option == "--version") {
      line.mode = CommandLine::Mode::version;
      return line;
    }
    if (option == "--fullscreen") {
      line.desktop.fullscreen = true;
      window_option = true;
    } else if (option == "--scale") {
      // The number is written into the field before the range check, but on failure the whole line
      // is dropped.
      if (!value(text) || !parse_number(text, line.desktop.scale) || line.desktop.scale < 1 ||
          line.desktop.scale > 8) {
        return failure("--scale needs a whole number from 1 to 8");
      }
      window_option = true;
    } else if (option == "--headless") {
      headless = true;
    } else if (option == "--frames") {
      if (!value(text) || !parse_number(text, line.headless.frames)) {
        return failure("--frames needs a whole number of frames, 0 or more");
      }
      frames_given = true;
    } else if (option == "--picture") {
      if (!value(text) || text.empty()) return failure("--picture needs a file name");
      line.picture_path = text;
    } else if (option == "--png" || option == "--raw" || option == "--gif") {
      if (!value(text) || text.empty()) {
        return failure(std::string(option) + " needs a file name");
      }
      (option == "--png"   ? line.headless.png_path
       : option == "--raw" ? line.headless.raw_path
                           : line.headless.gif_path) = text;
    } else if (option == "--gif-every") {
      if (!value(text) || !parse_number(text, line.headless.gif_every) ||
          line.headless.gif_every < 1 || line.headless.gif_every > 60) {
        return failure("--gif-every needs a whole number from 1 to 60");
      }
      gif_every_given = true;
    } else {
      return failure("unknown option '" + std::string(option) + "'");
    }
  }
  // Capture options given without --headless are refused; these checks run after the loop, so
  // options may come in any order.
  const bool capture_option =
      frames_given || !line.headless.png_path.empty() || !line.headless.raw_path.empty();
  if (headless) {
    // Window options are checked before --frames, so "--headless --scale 2" reports the window
    // option first.
    if (window_option)
      return failure("--fullscreen and --scale are for the window, not --headless");
    if (!frames_given) return failure("--headless needs --frames N");
    line.mode = CommandLine::Mode::headless;
  } else if (capture_option) {
    return failure("--frames, --png, --raw and --gif go with --headless");
  }
  // --gif-every counts as given even when it repeats the default, as --gif-every 2 does, and still
  // needs --gif.
  if (gif_every_given && line.headless.gif_path.empty())
    return failure("--gif-every goes with --gif");
  return line;
}

}  // namespace bbsad
