/*
 * Holds the constant table of command-line options and the list of window keys, which
 * parse_command_line and help_text read through option_table() and window_keys(). Each row pairs
 * an option's spelling with the modes it is allowed or required in, an optional partner it needs,
 * its help text, a take function and a description of the values take accepts. The take functions
 * are captureless lambdas turned into plain function pointers, which keeps the table constexpr.
 * They check values with whole_number, cell_size and file_name, which write their output only when
 * the whole text is accepted.
 */
#include "platform/app/option_table.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/headless/video_format.h"

namespace bbsad {
namespace {

// Parses all of text as one number in [low, high]: empty text, a leading '+' or space, trailing
// characters as in "1e3", overflow of Number and values out of range all give false and leave
// value untouched; "08" reads as 8.
template <class Number>
bool whole_number(const char* text, Number low, Number high, Number& value) {
  const std::string_view digits = text;
  Number parsed{};
  const auto [stop, status] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (digits.empty() || status != std::errc{} || stop != digits.data() + digits.size()) {
    return false;
  }
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// COLUMNSxLINES, from 80x25 (the least a BBS client shows) to 320x200.
bool cell_size(const char* text, CellSize& size) {
  const std::string_view value = text;
  // The first 'x' splits the text, so "80x25x3" leaves "25x3" for the lines and fails; each side
  // is copied into a std::string because whole_number needs a terminated string.
  const std::size_t cross = value.find('x');
  if (cross == std::string_view::npos) return false;
  const std::string columns(value.substr(0, cross));
  const std::string lines(value.substr(cross + 1));
  // Both numbers go into a local first, so size keeps its old value when either is out of range,
  // as with 79x25.
  CellSize parsed;
  if (!whole_number(columns.c_str(), 80, 320, parsed.columns) ||
      !whole_number(lines.c_str(), 25, 200, parsed.lines)) {
    return false;
  }
  size = parsed;
  return true;
}

bool file_name(const char* text, std::string& path) {
  // Only an empty name is refused; "-" is stored like any other name.
  if (*text == '\0') return false;
  path = text;
  return true;
}

using Role = Option::Role;

// Row order sets the order of --help, of the synopsis words and of check_combination's messages,
// and each row's index is both its getopt value minus 256 and its bit in the set of given options.
constexpr Option table[] = {
    {"picture", "FILE.png", Role::setting, modes::both, modes::none, 0, nullptr,
     "show FILE.png (640x480, 8-bit indexed) instead of\n"
     "the built-in picture; bbsad-check-picture checks one",
     [](CommandLine& line, const char* value) { return file_name(value, line.picture_path); },
     "a file name"},
    {"fullscreen", nullptr, Role::setting, modes::window, modes::none, 0, nullptr,
     "start fullscreen (Alt+Enter or F11 toggles it)",
     [](CommandLine& line, const char*) {
       line.desktop.fullscreen = true;
       return true;
     },
     nullptr},
    {"scale", "N", Role::setting, modes::window, modes::none, 0, nullptr,
     "a window of N times 640x480 (1 to 8, at most what\n"
     "fits the screen); by default the largest that fits",
     [](CommandLine& line, const char* value) {
       return whole_number(value, 1, 8, line.desktop.scale);
     },
     "a whole number from 1 to 8"},
    {"headless", nullptr, Role::mode_switch, modes::both, modes::none, 0, nullptr,
     "no window: run N frames on the emulated card, then\n"
     "Esc, and print the SHA-256 of the screen's colour\n"
     "indices",
     [](CommandLine& line, const char*) {
       line.mode = Mode::headless;
       return true;
     },
     nullptr},
    {"frames", "N", Role::setting, modes::headless, modes::headless, 0, nullptr,
     "frames to run, 0 (the screen right after start-up)\n"
     "to 1000000000000",
     [](CommandLine& line, const char* value) {
       // Number is deduced from low, high and the field alike, so the bounds are written in the
       // field's type; required in headless mode, this row makes --headless without --frames an
       // error.
       return whole_number(value, std::uint64_t{0}, max_frames, line.headless.frames);
     },
     "a whole number from 0 to 1000000000000"},
    {"png", "FILE", Role::setting, modes::headless, modes::none, 0, nullptr,
     "save the last frame's screen as an 8-bit indexed\n"
     "PNG (- for standard output)",
     [](CommandLine& line, const char* value) { return file_name(value, line.headless.png_path); },
     "a file name"},
    {"raw", "FILE", Role::setting, modes::headless, modes::none, 0, nullptr,
     "save its 307,200 colour indices, row after row\n"
     "(- for standard output)",
     [](CommandLine& line, const char* value) { return file_name(value, line.headless.raw_path); },
     "a file name"},
    {"gif", "FILE", Role::setting, modes::headless, modes::none, 0, nullptr,
     "save a looping animated GIF of the frames, one for\n"
     "every K, ending on frame N (- for standard output)",
     [](CommandLine& line, const char* value) { return file_name(value, line.headless.gif_path); },
     "a file name"},
    {"gif-every", "K", Role::setting, modes::headless, modes::none, 0, "gif",
     "one GIF frame for every K frames (1 to 60);\n"
     "default 2, that is 30 a second",
     [](CommandLine& line, const char* value) {
       return whole_number(value, 1U, 60U, line.headless.gif_every);
     },
     "a whole number from 1 to 60"},
    {"gif-from", "F", Role::setting, modes::headless, modes::none, 0, "gif",
     "start the GIF at frame F or just after (default 1),\n"
     "for a loop of a fire already burning",
     [](CommandLine& line, const char* value) {
       // Start frames begin at 1, while --frames may be 0.
       return whole_number(value, std::uint64_t{1}, max_frames, line.headless.gif_from);
     },
     "a whole number from 1 to 1000000000000"},
    {"video", "FILE", Role::setting, modes::headless, modes::none, 0, nullptr,
     "save a video of frames F to N at 60 frames a\n"
     "second: FILE.mp4 is H.264, FILE.webm is VP9",
     [](CommandLine& line, const char* value) {
       VideoFormat format{};
       // Because of the && order the path is stored only if video_format_for accepts the name; the
       // format it finds is not kept here.
       return video_format_for(value, format) && file_name(value, line.headless.video_path);
     },
     "a file name ending in .mp4 (H.264) or .webm (VP9)"},
    {"video-from", "F", Role::setting, modes::headless, modes::none, 0, "video",
     "start the video at frame F (default 1)",
     [](CommandLine& line, const char* value) {
       return whole_number(value, std::uint64_t{1}, max_frames, line.headless.video_from);
     },
     "a whole number from 1 to 1000000000000"},
    {"video-scale", "K", Role::setting, modes::headless, modes::none, 0, "video",
     "each screen pixel K x K video pixels (1 to 4)",
     [](CommandLine& line, const char* value) {
       return whole_number(value, 1U, 4U, line.headless.video_scale);
     },
     "a whole number from 1 to 4"},
    {"ans", "FILE", Role::setting, modes::headless, modes::none, 0, nullptr,
     "save the last frame's screen as a BBS client shows\n"
     "it: CP437 ANSI with a SAUCE record, for a login\n"
     "sequence (- for standard output)",
     [](CommandLine& line, const char* value) { return file_name(value, line.headless.ans_path); },
     "a file name"},
    {"ans-size", "COLSxLINES", Role::setting, modes::headless, modes::none, 0, "ans",
     "the ANSI screen's size (80x25 to 320x200); default\n"
     "80x25",
     [](CommandLine& line, const char* value) { return cell_size(value, line.headless.ans_size); },
     "columns from 80 to 320 and lines from 25 to 200, as 80x25"},
    {"help", nullptr, Role::action, modes::both, modes::none, 'h', nullptr,
     "print this help and exit",
     [](CommandLine& line, const char*) {
       // Action rows only set line.action; parse_command_line returns as soon as one is taken.
       line.action = CommandLine::Action::help;
       return true;
     },
     nullptr},
    {"version", nullptr, Role::action, modes::both, modes::none, 0, nullptr,
     "print the version and the licence, and exit",
     [](CommandLine& line, const char*) {
       line.action = CommandLine::Action::version;
       return true;
     },
     nullptr},
};

// Key descriptions use the same '\n' continuation as option help and are laid out by the same
// add_description.
constexpr KeyHelp keys[] = {
    {"Esc", "ends the show (held until the frame's stop test)"},
    {"Alt+Enter, F11", "toggles fullscreen"},
    {"F12, PrintScreen",
     "saves the screen as bbsad-0001.png, bbsad-0002.png,\n"
     "... in the current directory"},
    {"closing the window",
     "ends the show through its normal shutdown, as\n"
     "Ctrl+C does"},
};

}  // namespace

// Both spans view static constexpr arrays, so they stay valid for the whole run.
std::span<const Option> option_table() {
  return table;
}

std::span<const KeyHelp> window_keys() {
  return keys;
}

}  // namespace bbsad
