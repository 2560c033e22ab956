/*
 * Turns argv into a CommandLine by building getopt_long's long and short option lists from
 * option_table(), letting each row's take function store its value, and marking each row seen in a
 * bitset indexed like the table. check_combination then tests that bitset and the chosen mode
 * against each row's allowed_in, required_in and needs, and against the headless frame bounds, and
 * returns the first message it finds. The same table drives help_text, whose synopsis lines and
 * grouped descriptions are laid out at fixed columns, so parsing and --help describe the same
 * options.
 */
#include "platform/app/command_line.h"

#include <getopt.h>

#include <bitset>
#include <string_view>
#include <vector>

#include "platform/app/option_table.h"

namespace bbsad {
namespace {

// Size of the set of given options: bit i is table row i, so the table must keep to 32 rows,
// beyond which std::bitset::set throws std::out_of_range.
constexpr std::size_t most_options = 32;

CommandLine usage_error(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::usage_error;
  line.error = std::move(message);
  return line;
}

std::string dashed(const Option& option) {
  std::string text = "--";
  text += option.name;
  return text;
}

const char* mode_name(Mode mode) {
  switch (mode) {
    case Mode::window:
      return "the window";
    case Mode::headless:
      return "--headless";
    case Mode::terminal:
      return "--terminal";
  }
  return "";
}

// The modes of a set, for a message: "--headless or --terminal".
std::string modes_named(std::uint8_t set) {
  std::string text;
  for (const Mode mode : {Mode::window, Mode::headless, Mode::terminal}) {
    if ((set & mode_bit(mode)) == 0) continue;
    if (!text.empty()) text += " or ";
    text += mode_name(mode);
  }
  return text;
}

// A bracketed value name such as "[KIND]" marks a value that may be left out; a null argument
// means the option takes no value at all.
bool optional_argument_of(const Option& option) {
  return option.argument != nullptr && option.argument[0] == '[';
}

// What is wrong with the options given together, or empty.
std::string check_combination(const CommandLine& line, const std::bitset<most_options>& given) {
  // Checks run in a fixed order and the first failure is returned: two mode switches, then for
  // each row in table order an option outside the mode, a required option missing and a missing
  // partner, then the headless frame bounds.
  const auto table = option_table();
  const std::uint8_t mode = mode_bit(line.mode);
  std::string first_switch;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Two mode switches given together are refused before anything else, naming the first two in
    // table order.
    if (!given[i] || table[i].role != Option::Role::mode_switch) continue;
    if (!first_switch.empty())
      return first_switch + " and " + dashed(table[i]) + " cannot go together";
    first_switch = dashed(table[i]);
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Option& option = table[i];
    // Window mode is the one with no switch, so there the message names where the option belongs
    // ("--frames goes with --headless"); otherwise it also names the wrong mode ("--scale is for
    // the window, not --headless").
    if (given[i] && (option.allowed_in & mode) == 0) {
      return line.mode == Mode::window
                 ? dashed(option) + " goes with " + modes_named(option.allowed_in)
                 : dashed(option) + " is for " + modes_named(option.allowed_in) + ", not " +
                       mode_name(line.mode);
    }
    // Mode switches are skipped because the mode already chosen is the one required_in would name.
    // With --headless and no --frames this builds "--headless needs --frames N" from mode_name,
    // dashed and the row's argument, so every row that is required somewhere needs a non-null
    // argument.
    if (!given[i] && option.role != Option::Role::mode_switch && (option.required_in & mode) != 0) {
      return std::string(mode_name(line.mode)) + " needs " + dashed(option) + " " + option.argument;
    }
    // needs holds another row's name and that row is looked up by name, so --gif-every without
    // --gif gives "--gif-every goes with --gif".
    if (given[i] && option.needs != nullptr) {
      for (std::size_t j = 0; j < table.size(); ++j) {
        if (std::string_view(table[j].name) == option.needs && !given[j]) {
          return dashed(option) + " goes with " + dashed(table[j]);
        }
      }
    }
  }
  // A GIF or video that starts after the last frame would hold nothing: --frames 10 --gif-from 11
  // is refused, while --gif-from 10 is allowed.
  if (line.mode == Mode::headless && !line.headless.gif_path.empty() &&
      line.headless.gif_from > line.headless.frames) {
    return "--gif-from " + std::to_string(line.headless.gif_from) + " is after the last frame (" +
           std::to_string(line.headless.frames) + "): the GIF would be empty";
  }
  if (line.mode == Mode::headless && !line.headless.video_path.empty() &&
      line.headless.video_from > line.headless.frames) {
    return "--video-from " + std::to_string(line.headless.video_from) +
           " is after the last frame (" + std::to_string(line.headless.frames) +
           "): the video would have no frame";
  }
  return {};
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  const auto table = option_table();
  std::vector<option> long_options;
  std::string short_options;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Option& entry = table[i];
    const int takes = optional_argument_of(entry) ? optional_argument
                      : entry.argument != nullptr ? required_argument
                                                  : no_argument;
    // Long option i returns 256 + i, above any char value, so the result both tells a long option
    // from a short one and gives its row; a short name gets ':' whenever it has a value, even an
    // optional one, so a short option's value is never optional.
    long_options.push_back({entry.name, takes, nullptr, static_cast<int>(256 + i)});
    if (entry.short_name != 0) {
      short_options += entry.short_name;
      if (entry.argument != nullptr) short_options += ':';
    }
  }
  // getopt_long needs an all-zero entry to mark the end of the long options.
  long_options.push_back({nullptr, 0, nullptr, 0});

  // getopt_long reorders its argv and names the program by argv[0]: give
  // it a copy that says "bbsad" whatever path the program was run by.
  std::vector<char*> arguments;
  std::string program = "bbsad";
  arguments.push_back(program.data());
  // Everything after argv[0] is copied into strings that live until return, so getopt may reorder
  // the pointers without touching the caller's argv; with argc 0 nothing is copied.
  std::vector<std::string> copies(argv + (argc > 0 ? 1 : 0), argv + argc);
  for (std::string& text : copies) arguments.push_back(text.data());
  // The terminating nullptr is not counted in the argc passed to getopt_long below.
  arguments.push_back(nullptr);

  CommandLine line;
  std::bitset<most_options> given;
  optind = 0;  // glibc: start afresh, as for a new argv
  // opterr 1 lets getopt print its own complaints, which is why the '?' case returns an empty
  // error.
  opterr = 1;
  for (;;) {
    const int found = getopt_long(static_cast<int>(arguments.size() - 1), arguments.data(),
                                  short_options.c_str(), long_options.data(), nullptr);
    if (found == -1) break;
    // '?' covers unknown options, ambiguous abbreviations and a missing required value; getopt has
    // already printed the message.
    if (found == '?') return usage_error({});
    std::size_t index = 0;
    // A short option carries no row index, so the row with that short_name is searched for; getopt
    // only returns characters listed in short_options, so the search ends inside the table.
    if (found >= 256) {
      index = static_cast<std::size_t>(found - 256);
    } else {
      while (table[index].short_name != found) ++index;
    }
    const Option& option = table[index];
    // optarg is null for options without a value and for an optional value left out; a rejected
    // value gives, for --scale 9, "--scale needs a whole number from 1 to 8, not '9'".
    if (!option.take(line, optarg)) {
      return usage_error(dashed(option) + " needs " + option.wants + ", not '" +
                         (optarg != nullptr ? optarg : "") + "'");
    }
    given.set(index);
    // --help and --version answer at once, whatever else is on the line.
    if (option.role == Option::Role::action) return line;
  }
  // After the loop optind is the first argument getopt did not take in its reordered list;
  // anything left, including whatever follows "--", is an error because bbsad takes no operands.
  if (const auto first_left = static_cast<std::size_t>(optind); first_left < arguments.size() - 1) {
    std::string error = "unexpected argument '";
    error += arguments[first_left];
    error += "': bbsad takes options only";
    return usage_error(std::move(error));
  }
  // Combinations are checked only once every option has been taken, because the option that
  // switches the mode may come after the ones it restricts.
  if (std::string error = check_combination(line, given); !error.empty()) {
    return usage_error(std::move(error));
  }
  return line;
}

namespace {

// Descriptions start at column 26 and synopsis lines wrap before passing column 79.
constexpr std::size_t help_column = 26;
constexpr std::size_t line_width = 79;

// Adds text at the help column, continuing its lines there too.
void add_description(std::string& out, std::string_view start, std::string_view text) {
  out += start;
  // The option text needs at least two spaces before its description: "  -h, --help" is 12 columns
  // and gets 14 spaces, while a 25-column start stays on a line of its own and the description
  // begins on the next.
  if (start.size() + 2 > help_column) {
    out += '\n';
    out.append(help_column, ' ');
  } else {
    out.append(help_column - start.size(), ' ');
  }
  for (const char c : text) {
    out += c;
    // Each newline in the help text is followed by 26 spaces, so continuation lines sit under the
    // first.
    if (c == '\n') out.append(help_column, ' ');
  }
  out += '\n';
}

std::string spelled(const Option& option) {
  std::string text = dashed(option);
  if (optional_argument_of(option)) {
    // An optional value is spelled the way it is given: "[KIND]" without its '[' is "KIND]",
    // giving "--name[=KIND]".
    text = text + "[=" + std::string(option.argument + 1);  // "[KIND]" is "[=KIND]"
  } else if (option.argument != nullptr) {
    text = text + "=" + option.argument;
  }
  return text;
}

// One synopsis line for a mode: its switch, then what it needs, then what
// it allows, wrapped under the first option.
std::string synopsis(std::string_view lead, Mode mode) {
  std::vector<std::string> words;
  const std::uint8_t bit = mode_bit(mode);
  for (const Option& option : option_table()) {
    // Inserted at the front, so a mode's switch comes before its required settings, which come
    // before its bracketed optional ones, each group in table order.
    if (option.role == Option::Role::mode_switch && (option.required_in & bit) != 0) {
      words.insert(words.begin(), spelled(option));
    }
  }
  for (const Option& option : option_table()) {
    if (option.role == Option::Role::setting && (option.required_in & bit) != 0) {
      words.push_back(spelled(option));
    }
  }
  for (const Option& option : option_table()) {
    if (option.role == Option::Role::setting && (option.allowed_in & bit) != 0 &&
        (option.required_in & bit) == 0) {
      std::string word = "[";
      word += spelled(option);
      word += ']';
      words.push_back(std::move(word));
    }
  }
  std::string out(lead);
  out += "bbsad";
  // With lead "Usage: " the text is 12 columns, so indent is 13; a wrapped line gets 12 spaces and
  // then the separating space, which puts each continued word in column 13, under the first
  // option.
  const std::size_t indent = out.size() + 1;
  std::size_t column = out.size();
  for (const std::string& word : words) {
    // A word wraps when the space plus the word would pass column 79; a word longer than a whole
    // line still goes on one line.
    if (column + 1 + word.size() > line_width) {
      out += '\n';
      out.append(indent - 1, ' ');
      column = indent - 1;
    }
    out += ' ';
    out += word;
    column += 1 + word.size();
  }
  return out + '\n';
}

}  // namespace

std::string help_text() {
  std::string out = synopsis("Usage: ", Mode::window) + synopsis("  or:  ", Mode::headless) +
                    synopsis("  or:  ", Mode::terminal);
  out +=
      "Shows a bulletin-board advertisement with a fire along its bottom edge until\n"
      "Esc: in a window, or with --headless on an emulated card for exactly N frames,\n"
      "saving the screen and an animation of it, or with --terminal in the terminal\n"
      "on standard input and output, or to a BBS's caller as a door (--door).\n";
  struct Group {
    std::uint8_t modes;
    const char* heading;
  };
  static constexpr Group groups[] = {
      {modes::all, "Options:"},
      {modes::window, "Window options:"},
      {modes::headless, "Headless options:"},
      {modes::headless | modes::terminal, "Headless and terminal options:"},
      {modes::terminal, "Terminal options:"},
  };
  for (const Group& group : groups) {
    out += '\n';
    out += group.heading;
    out += '\n';
    for (const Option& option : option_table()) {
      // An option is listed under a heading only when its allowed_in equals that heading's set
      // exactly, and the headings' sets differ, so each option appears under one heading at most.
      if (option.allowed_in != group.modes) continue;
      std::string start = option.short_name != 0 ? std::string("  -") + option.short_name + ", "
                                                 : std::string("      ");
      add_description(out, start + spelled(option), option.help);
    }
  }
  out += "\nKeys in the window:\n";
  for (const KeyHelp& key : window_keys()) {
    add_description(out, std::string("  ") + key.keys, key.help);
  }
  out +=
      "\nFILE - is standard output; the SHA-256 line then goes to standard error.\n"
      "Other files are written whole or not at all: a failed run leaves nothing\n"
      "behind. Devices, pipes and terminals are written straight through.\n"
      "\nExit status: 0 when the show ran and every file was written, 1 when it\n"
      "could not be shown or a file could not be read or written, 2 for a bad\n"
      "command line, 3 when the terminal's caller was lost (end of input, hang-up,\n"
      "a closed connection). In the terminal Esc, --frames, the caller's time,\n"
      "SIGINT and SIGTERM end the show with 0.\n";
  return out;
}

}  // namespace bbsad
