#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/emulated/show_session.h"  // Artwork, EmulatedAdapter

namespace bbsad {

// What the terminal can show.
enum class TerminalKind : std::uint8_t {
  ansi,       // CP437 bytes, 16 colours via SGR 0/1/5/7/30-37/40-47, ANSI-BBS subset
  colour256,  // UTF-8 cells, SGR 38;5 / 48;5
  truecolor,  // UTF-8 cells, SGR 38;2 / 48;2
  sixel,      // the exact 640x480 screen as sixel graphics, 256 registers
};

struct CellSize {
  int columns = 80;
  int lines = 25;
};

struct EncoderOptions {
  TerminalKind kind = TerminalKind::ansi;
  CellSize size;             // the terminal's; at least 80x25
  bool ice_colours = false;  // ansi: bright backgrounds through SGR 5 (client said yes)
};

// Turns the card's screen into terminal bytes. The picture is turned into cells once (at
// construction and after resize); every call then sends only what changed since the
// bytes it last produced, with cursor jumps and reused attributes, so the cells a terminal
// shows after the last call are the same whatever frames were skipped between calls.
// It never writes the bottom-right cell in a way that scrolls. It writes no mode set-up
// (alternate screen, cursor hiding, iCE enable): the host does that.
//
// Cell kinds draw the screen in the largest area of the 80x25 shape that the terminal
// holds, centred (a size below 80x25 is taken as 80x25); the terminal's bottom-right cell
// is never written. The sixel kind draws the 640x480 screen from the top-left corner.
class ScreenEncoder {
 public:
  ScreenEncoder(const EncoderOptions& options, Artwork artwork);
  ScreenEncoder(const ScreenEncoder&) = delete;
  ScreenEncoder& operator=(const ScreenEncoder&) = delete;
  ScreenEncoder(ScreenEncoder&& other) noexcept;
  ScreenEncoder& operator=(ScreenEncoder&& other) noexcept;
  ~ScreenEncoder();

  // Appends the bytes that bring the terminal from what was last sent to `card`'s screen;
  // the first call (and the first after invalidate() or resize()) redraws all: it starts
  // with SGR 0 and a clear screen and draws every cell.
  void encode_frame(const EmulatedAdapter& card, std::string& out);
  // The terminal's state is unknown (a redraw was asked for): the next frame draws all.
  void invalidate();
  // A new terminal size (SIGWINCH, NAWS): the cells are laid out again; next frame draws all.
  void resize(CellSize size);
  [[nodiscard]] const EncoderOptions& options() const;

  // Whether the ansi kind's bytes so far used a bright background (SGR 5 with iCE colours).
  [[nodiscard]] bool used_ice_colours() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bbsad
