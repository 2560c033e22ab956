/*
 * Finds the board's name, phone and pitch for a tool: the description file named by an option, or
 * else the ad descriptions beside the picture, with any --board, --phone or --pitch value laid
 * over what was read. find_board_text records in FoundBoard either a read or parse error, or which
 * files it looked for when none could be read; missing_options and missing_board_text then turn
 * the fields still empty into the options a user should give. take_board_option is the shared
 * getopt_long step that fills the BoardLookup's given text and description.
 */
#include "adkit/package/board_lookup.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/files/whole_file.h"

namespace bbsad::dos {
namespace {

namespace fs = std::filesystem;

}  // namespace

FoundBoard find_board_text(const BoardLookup& lookup) {
  FoundBoard found;
  std::vector<fs::path> candidates;
  if (!lookup.description.empty()) {
    // A named description is the only candidate, so failing to read it is an error, not a fall
    // back.
    candidates.emplace_back(lookup.description);
  } else {
    const fs::path picture(lookup.picture);
    // For "art/my-ad.png" the candidates are "art/my-ad.txt" and then "art/ad.txt".
    candidates = {fs::path(picture).replace_extension(".txt"), picture.parent_path() / "ad.txt"};
  }
  for (const fs::path& candidate : candidates) {
    std::string text;
    if (!read_whole_file(candidate.string(), text).empty()) {
      if (!lookup.description.empty()) {
        found.error = "cannot read " + candidate.string();
        return found;
      }
      // Unreadable candidates beside the picture are not errors: they are listed, joined with "
      // and ", for the message about what is missing.
      found.looked += (found.looked.empty() ? "" : " and ") + candidate.string();
      continue;
    }
    found.board = board_text_from_description(text, candidate.string(), found.error);
    // A description that is found but broken ends the search, and the options given are not laid
    // over it.
    if (!found.error.empty()) return found;
    // Once a description is read, nothing was missed, which tells missing_board_text that the
    // description itself lacks the text.
    found.looked.clear();
    break;
  }
  // Option values win over the description's, but an empty option keeps what was read.
  if (!lookup.given.board.empty()) found.board.board = lookup.given.board;
  if (!lookup.given.phone.empty()) found.board.phone = lookup.given.phone;
  if (!lookup.given.pitch.empty()) found.board.pitch = lookup.given.pitch;
  return found;
}

std::string missing_options(const BoardText& board, bool needs_phone_and_pitch) {
  std::string missing;
  for (const auto& [text, option] :
       {std::pair{&board.board, "--board"}, std::pair{&board.phone, "--phone"},
        std::pair{&board.pitch, "--pitch"}}) {
    // Without needs_phone_and_pitch only the name is checked. Example: name and phone both empty
    // with phone and pitch needed give "--board, --phone".
    if (!needs_phone_and_pitch && text != &board.board) continue;
    if (text->empty()) missing += std::string(missing.empty() ? "" : ", ") + option;
  }
  return missing;
}

std::string missing_board_text(const FoundBoard& found, const std::string& what,
                               bool needs_phone_and_pitch) {
  const std::string missing = missing_options(found.board, needs_phone_and_pitch);
  if (missing.empty()) return {};
  // The message names what needs the text, then why it is missing: no description read (with the
  // files tried) or a description without it.
  return what +
         (needs_phone_and_pitch ? " needs the board's name, phone number and pitch; "
                                : " needs the board's name; ") +
         (found.looked.empty() ? std::string("the description lacks some")
                               : "no ad description was found (" + found.looked + ")") +
         ": give " + missing;
}

// The value is kept only for the four board choices; for any other the tool handles the option
// itself.
bool take_board_option(int choice, const char* value, BoardText& given, std::string& description) {
  switch (choice) {
    case board_option:
      given.board = value;
      return true;
    case phone_option:
      given.phone = value;
      return true;
    case pitch_option:
      given.pitch = value;
      return true;
    case description_option:
      description = value;
      return true;
    default:
      return false;
  }
}

}  // namespace bbsad::dos
