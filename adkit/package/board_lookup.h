#pragma once

#include <string>

#include "adkit/package/ad_package.h"

namespace bbsad::dos {

// Where a tool finds the board's text for a picture: the ad description
// named with --description, else the picture's own (my-ad.png's my-ad.txt)
// or ad.txt in the picture's folder; what the options give (--board,
// --phone, --pitch) goes over it.
struct BoardLookup {
  std::string picture;
  std::string description;  // empty: look beside the picture
  BoardText given;
};

// The getopt_long values of the options that give the board's words, the
// same in every tool that takes them; a tool numbers its own from
// first_tool_option on.
enum BoardOption : int {
  board_option = 256,
  phone_option,
  pitch_option,
  description_option,
  first_tool_option,
};

// Takes --board, --phone, --pitch or --description into `given` or
// `description`; false for any other choice.
bool take_board_option(int choice, const char* value, BoardText& given, std::string& description);

struct FoundBoard {
  BoardText board;
  std::string error;   // a description that cannot be read or is broken
  std::string looked;  // the descriptions looked for when none was found
};

FoundBoard find_board_text(const BoardLookup& lookup);

// The options that would give what the board's text lacks ("--board,
// --phone"), or empty.
std::string missing_options(const BoardText& board, bool needs_phone_and_pitch);

// Why the board's text lacks what a file needs ("FILE_ID.DIZ needs the
// board's name, ...: give --phone"), or empty when it has it all.
std::string missing_board_text(const FoundBoard& found, const std::string& what,
                               bool needs_phone_and_pitch);

}  // namespace bbsad::dos
