#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bbsad::dos {

// What FILE_ID.DIZ says about the board: its name, its number and a line
// to make a caller dial.
struct BoardText {
  std::string board;
  std::string phone;
  std::string pitch;
};

struct TextFile {
  std::string text;   // CP437, CRLF line ends
  std::string error;  // empty when the text was made
};

inline constexpr std::size_t diz_lines = 10;
inline constexpr std::size_t diz_width = 45;

// The board's text from an ad description (the text bbsad-make-picture
// draws from): the title, the first side line with a phone number in it,
// and the banner. What it lacks stays empty.
BoardText board_text_from_description(const std::string& description, const std::string& name,
                                      std::string& error);

// A number a caller dials: seven digits or more among digits, spaces and
// ( ) - + . /.
bool looks_like_phone(const std::string& line);

// FILE_ID.DIZ: at most 10 lines of at most 45 characters, centred, the
// pitch wrapped at spaces.
TextFile make_file_id_diz(const BoardText& board);

// README.TXT: what the program is, how to run it, its keys, and the
// machine it needs.
TextFile make_readme(const BoardText& board, const std::string& exe_name);

// A ZIP of the named files, written whole or not at all (libzip writes a
// temporary file and renames it). Returns an error, or "".
struct ZipEntry {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
std::string write_zip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace bbsad::dos
