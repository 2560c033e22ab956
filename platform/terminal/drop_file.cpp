/*
 * Turns the text of a BBS drop file into a DropFile, or into an error message that names the file
 * and, where it can, the line. read_drop_file loads the file and hands it to parse_drop_file. That
 * function rejects empty text or text holding NUL bytes, then picks the format from the first
 * line: a COMn: line means DOOR.SYS, anything else DOOR32.SYS. Both parsers read through a Reader,
 * which splits the lines once and keeps the first bad number as the failure, so a parser can take
 * several fields and check failure() once. Time left is capped at a day in both formats.
 */
#include "platform/terminal/drop_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bbsad {
namespace {

// Longer than any drop file a BBS writes (DOOR.SYS's 52 lines are well
// under 2 KB): a file this size is not one.
constexpr std::size_t largest_drop_file = 65'536;

// Splits on LF and drops one trailing CR from each line, so CR LF and LF files read alike. A final
// newline adds no empty line: "a\n" gives one line, "a\n\n" gives two, the second empty, and empty
// text gives none.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Only spaces and tabs are stripped; any CR was already removed by lines_of.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Shows a line's text in a message: printable ASCII as it is, other bytes
// as \xNN, and no more than 40 of them.
std::string shown(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < 40; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (text.size() > 40) out += "...";
  return out;
}

// Accepts a line only if, once trimmed, it is all digits and at most `high`. For example, " 42 "
// with high 99 gives 42, while "42x" stops short of the end and fails. from_chars takes no sign
// for an unsigned type and reports overflow past 64 bits, so "-5", "+5" and huge numbers fail too.
// On failure `value` is left untouched.
bool whole_number(std::string_view text, std::uint64_t high, std::uint64_t& value) {
  text = trimmed(text);
  std::uint64_t parsed = 0;
  const auto [stop, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (text.empty() || status != std::errc{} || stop != text.data() + text.size() || parsed > high) {
    return false;
  }
  value = parsed;
  return true;
}

// Holds views into the text it was given and a reference to `name`, so both must outlive the
// Reader. Line numbers start at 1, as in the messages, and the parsers check count() before asking
// for a line.
class Reader {
 public:
  Reader(std::string_view text, const std::string& name) : lines_(lines_of(text)), name_(name) {}

  [[nodiscard]] std::size_t count() const { return lines_.size(); }
  [[nodiscard]] std::string_view line(std::size_t number) const { return lines_[number - 1]; }

  [[nodiscard]] std::string error(std::size_t number, const std::string& what) const {
    return name_ + " line " + std::to_string(number) + ": " + what;
  }
  [[nodiscard]] std::string too_short(const char* format, std::size_t needed,
                                      const char* what) const {
    // Names the first missing line, count() + 1, and what it should hold, taken from the caller's
    // table indexed by count().
    return name_ + ": a " + format + " file has at least " + std::to_string(needed) +
           " lines, this one " + std::to_string(lines_.size()) + " (line " +
           std::to_string(lines_.size() + 1) + " should be " + what + ")";
  }
  // The number on a line. The first line that holds none is the error
  // the reading stops with; after it, numbers are 0.
  std::uint64_t take(std::size_t number, const char* what, std::uint64_t high) {
    std::uint64_t value = 0;
    // Once a failure is kept, later lines are not parsed at all and 0 comes back, so only the
    // first bad line is reported.
    if (failure_.empty() && !whole_number(line(number), high, value)) {
      failure_ = error(number, std::string(what) + " should be a whole number from 0 to " +
                                   std::to_string(high) + ", not '" + shown(line(number)) + "'");
    }
    return value;
  }
  [[nodiscard]] const std::string& failure() const { return failure_; }

 private:
  std::string failure_;
  std::vector<std::string_view> lines_;
  const std::string& name_;
};

// Time left is kept to a day: a board never gives more, and the show's
// clock need not count further.
constexpr std::uint64_t most_minutes = std::uint64_t{24} * 60;
// 24 × 60 × 60 = 86,400 seconds.
constexpr std::uint64_t most_seconds = most_minutes * 60;

// The drop stays at its defaults; callers look only at the error.
DropFileReading failed(const std::string& error) {
  DropFileReading result;
  result.error = error;
  return result;
}

DropFileReading parse_door32(Reader& in) {
  static constexpr const char* names[] = {
      "the comm type",    "the comm handle",          "the baud rate",
      "the BBS's name",   "the user's record number", "the user's real name",
      "the user's alias", "the security level",       "the minutes left",
      "the emulation",    "the node number"};
  if (in.count() < 11) return failed(in.too_short("DOOR32.SYS", 11, names[in.count()]));
  const std::uint64_t comm = in.take(1, "the comm type (0 local, 2 telnet)", 99);
  // The comm type is judged before the other fields are taken, so a bad comm type is reported
  // ahead of a bad handle.
  if (!in.failure().empty()) return failed(in.failure());
  if (comm == 1) {
    return failed(in.error(1,
                           "comm type 1 is a serial port, which this door cannot use: give it "
                           "the caller as a telnet socket (2) or on standard input and output "
                           "(0)"));
  }
  if (comm != 0 && comm != 2) {
    return failed(in.error(1, "comm type " + std::to_string(comm) +
                                  " is not one this door knows (0 local, 2 telnet)"));
  }
  const std::uint64_t handle = in.take(2, "the comm handle", 1'000'000);
  // The baud rate is only checked to be a number; its value is not kept.
  in.take(3, "the baud rate", 1'000'000'000);
  const std::uint64_t minutes = in.take(9, "the minutes left", most_minutes * 1000);
  const std::uint64_t emulation = in.take(10, "the emulation (0 ASCII, 1 ANSI)", 99);
  if (!in.failure().empty()) return failed(in.failure());
  // Emulations 5 to 99 pass take() but get this message of their own.
  if (emulation > 4) {
    return failed(in.error(10, "emulation " + std::to_string(emulation) +
                                   " is not one of 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max "
                                   "Graphics"));
  }
  DropFileReading result;
  result.drop.format = DropFile::Format::door32_sys;
  result.drop.link = comm == 2 ? DropFile::Link::telnet_socket : DropFile::Link::standard_io;
  // A handle is read for comm type 0 too, but only comm type 2 keeps it.
  result.drop.socket = comm == 2 ? static_cast<int>(handle) : -1;
  // Avatar, RIP and Max Graphics terminals all draw ANSI too.
  result.drop.ansi = emulation != 0;
  result.drop.seconds_left = std::min(minutes, most_minutes) * 60;
  return result;
}

DropFileReading parse_door_sys(Reader& in) {
  if (in.count() < 20) {
    static constexpr const char* wanted[] = {
        "the comm port",        "the baud rate",    "the data bits",       "the node number",
        "the locked baud rate", "screen on or off", "printer on or off",   "page bell",
        "caller alarm",         "the user's name",  "the user's location", "the home phone",
        "the work phone",       "the password",     "the security level",  "the number of calls",
        "the last call's date", "the seconds left", "the minutes left",    "GR or NG"};
    return failed(in.too_short("DOOR.SYS", 20, wanted[in.count()]));
  }
  in.take(2, "the baud rate", 1'000'000'000);
  const std::uint64_t seconds = in.take(18, "the seconds left", most_seconds * 1000);
  const std::uint64_t minutes = in.take(19, "the minutes left", most_minutes * 1000);
  if (!in.failure().empty()) return failed(in.failure());
  DropFileReading result;
  result.drop.format = DropFile::Format::door_sys;
  result.drop.link = DropFile::Link::standard_io;  // DOOR.SYS names a port, never a socket
  // The match is exact and case-sensitive: GR and RIP mean ANSI, NG and 7E plain text, and
  // anything else, "gr" included, is an error.
  const std::string_view graphics = trimmed(in.line(20));
  if (graphics == "GR" || graphics == "RIP") {
    result.drop.ansi = true;
  } else if (graphics == "NG" || graphics == "7E") {
    result.drop.ansi = false;
  } else {
    return failed(in.error(20, "the graphics mode should be GR (ANSI) or NG (plain text), not '" +
                                   shown(graphics) + "'"));
  }
  // The seconds are the finer figure; the minutes stand in where they are 0.
  result.drop.seconds_left = std::min(seconds != 0 ? seconds : minutes * 60, most_seconds);
  return result;
}

bool starts_door_sys(std::string_view first) {
  first = trimmed(first);
  // "COM1:" and "COM12:" pass; "COM:" is too short, and "COMx:" fails the digit test below.
  if (first.size() < 5 || first.substr(0, 3) != "COM" || first.back() != ':') return false;
  const std::string_view port = first.substr(3, first.size() - 4);
  return std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

DropFileReading parse_drop_file(std::string_view text, const std::string& name) {
  Reader in(text, name);
  // A lone blank line counts as empty too, and it is caught before the NUL check.
  if (in.count() == 0 || (in.count() == 1 && trimmed(in.line(1)).empty())) {
    return {{}, name + " is empty: a drop file has at least 11 lines"};
  }
  if (text.find('\0') != std::string_view::npos) {
    return {{}, name + " has NUL bytes: it is not a drop file"};
  }
  return starts_door_sys(in.line(1)) ? parse_door_sys(in) : parse_door32(in);
}

DropFileReading read_drop_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return {{}, "cannot read the drop file " + path + ": " + std::strerror(errno)};
  }
  // One byte more than the limit, so a single fread tells a 64 KiB file (size equal to the limit)
  // from a larger one (size one over).
  std::string text(largest_drop_file + 1, '\0');
  const std::size_t size = std::fread(text.data(), 1, text.size(), file);
  const bool failed = std::ferror(file) != 0;
  // errno is saved before fclose, which may change it.
  const int error = errno;
  std::fclose(file);
  if (failed) return {{}, "cannot read the drop file " + path + ": " + std::strerror(error)};
  if (size > largest_drop_file) {
    return {{}, path + " is larger than 64 KiB: it is not a drop file"};
  }
  // Drops the unread zero bytes, which the NUL check would otherwise reject.
  text.resize(size);
  return parse_drop_file(text, path);
}

}  // namespace bbsad
