#pragma once

#include <cstdint>
#include <span>

#include "platform/app/command_line.h"

namespace bbsad {

// The modes an option may be given in, as a set.
namespace modes {
inline constexpr std::uint8_t none = 0;
inline constexpr std::uint8_t window = 1;
inline constexpr std::uint8_t headless = 2;
inline constexpr std::uint8_t both = window | headless;
inline constexpr std::uint8_t terminal = 4;
inline constexpr std::uint8_t all = window | headless | terminal;
}  // namespace modes

constexpr std::uint8_t mode_bit(Mode mode) {
  switch (mode) {
    case Mode::window:
      return modes::window;
    case Mode::headless:
      return modes::headless;
    case Mode::terminal:
      return modes::terminal;
  }
  return modes::none;
}

// One command-line option. The parser, --help and the manual page all come
// from the table of these, so a new option is one more row.
struct Option {
  enum class Role : std::uint8_t {
    setting,      // a value for the run
    mode_switch,  // chooses the mode (--headless): the mode it names in required_in
    action,       // does something else instead of the run (--help, --version)
  };
  const char* name;  // without the dashes
  // What --help calls its value; nullptr: it takes none; "[KIND]": it may
  // be given (--name=KIND) or left out (--name).
  const char* argument;
  Role role;
  std::uint8_t allowed_in;   // modes::...
  std::uint8_t required_in;  // modes that cannot do without it
  char short_name;           // 0: none
  const char* needs;         // an option it only makes sense with, or nullptr
  const char* help;          // '\n' starts another line of the description
  // Takes the option (and its value) into the line; false when the value
  // is not one it accepts, which `wants` then describes.
  bool (*take)(CommandLine& line, const char* value);
  const char* wants;
};

std::span<const Option> option_table();

// A key the window answers, for --help.
struct KeyHelp {
  const char* keys;
  const char* help;
};

std::span<const KeyHelp> window_keys();

}  // namespace bbsad
