#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bbsad {

// What a BBS tells its door about the caller, from DOOR32.SYS or DOOR.SYS.
struct DropFile {
  enum class Format : std::uint8_t { door32_sys, door_sys };
  enum class Link : std::uint8_t {
    standard_io,    // the caller is on standard input and output
    telnet_socket,  // `socket` is the caller's telnet connection
  };
  Format format = Format::door32_sys;
  Link link = Link::standard_io;
  int socket = -1;
  bool ansi = true;                // false: the caller's terminal shows plain text only
  std::uint64_t seconds_left = 0;  // of the caller's time on the board
};

struct DropFileReading {
  DropFile drop;
  std::string error;  // empty when the file was read; else names the file and line
  [[nodiscard]] bool ok() const { return error.empty(); }
};

// Reads a drop file's text; `name` is how errors name it. The format is
// told by the first line: DOOR.SYS starts with `COMn:`, DOOR32.SYS with its
// comm type. Lines end in CR LF or LF.
DropFileReading parse_drop_file(std::string_view text, const std::string& name);

// Reads the file at `path` (at most 64 KiB) and parses it.
DropFileReading read_drop_file(const std::string& path);

}  // namespace bbsad
