#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/emulated/show_session.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal/terminal_input.h"

namespace bbsad {

// What --terminal asks for: a kind, or to ask the terminal (auto).
enum class TerminalChoice : std::uint8_t { automatic, ansi, colour256, truecolor, sixel };

struct TerminalOptions {
  TerminalChoice kind = TerminalChoice::automatic;
  bool kind_given = false;  // --terminal=KIND given (a door's default is ansi)
  std::uint64_t baud = 0;   // 0: as fast as the link takes it
  std::uint64_t frames = ShowSession::until_escape;
  std::string door_path;  // empty: the caller is on standard input and output
};

// The program's exit codes in the terminal and as a door.
namespace terminal_exit {
inline constexpr int shown = 0;        // Esc, --frames, the caller's time, SIGINT, SIGTERM
inline constexpr int failed = 1;       // a bad drop file, a link that cannot be used
inline constexpr int caller_lost = 3;  // end of input, hang-up, a closed connection
}  // namespace terminal_exit

// The kind `auto` chooses: the terminal's own answer to `CSI c` first (a
// CTerm answer is a BBS client: ansi, with iCE colours; attribute 4 is
// sixel), then COLORTERM and TERM; with neither answer nor hint, ansi.
struct ChosenKind {
  TerminalKind kind = TerminalKind::ansi;
  bool ice_colours = false;
};
ChosenKind choose_kind(const std::optional<DeviceAttributes>& answer, std::string_view colorterm,
                       std::string_view term);

// The cells the show is laid out for: the terminal's, at least 80x25 and
// at most one cell per pixel column and two pixel rows of the screen (a
// larger figure from the caller is not believed).
CellSize cells_for(const WindowCells& window);

// The caller's connection, for play_in_terminal().
struct CallerLink {
  int input = 0;
  int output = 1;
  bool telnet = false;
  // The caller's time on the board: the show ends when it is up.
  std::optional<std::uint64_t> seconds_left;
};

// Plays the show to the caller until Esc (or --frames, the caller's time,
// a hang-up, SIGINT, SIGTERM) and gives the terminal back as it was found.
// Messages go to err. Returns the exit code.
int play_in_terminal(const TerminalOptions& options, const CallerLink& caller, Artwork artwork,
                     std::FILE* err);

// bbsad --terminal: the caller is on standard input and output.
int run_terminal(const TerminalOptions& options, Artwork artwork, std::FILE* err);

}  // namespace bbsad
