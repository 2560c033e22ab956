#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/cell_grid.h"

namespace bbsad {

// Writes cells as terminal bytes and remembers what the terminal shows, so each later
// write sends only the cells that changed: a cursor jump (CUP, or CUF where shorter)
// only where the next changed cell is not where the cursor stands, and only the
// attributes that differ from the last ones sent. The ansi kind writes CP437 and the
// ANSI-BBS subset (CUP, CUF, ED 2, SGR 0/1/5/30-37/40-47); the others UTF-8 and SGR
// 38;5/48;5 or 38;2/48;2.
class CellWriter {
 public:
  CellWriter(TerminalKind kind, const CellLayout& layout);

  // Brings the terminal from what was last written (or, after forget(), from anything)
  // to `grid`. After forget() it starts with SGR 0 and a clear screen and draws every
  // cell; otherwise it looks for changes from line `first_changed` on (the lines above
  // it are the same as last time).
  void write(const CellGrid& grid, std::string& out, int first_changed = 0);
  void forget() { known_ = false; }
  // Whether a bright background (SGR 5 as iCE colours) was ever written.
  [[nodiscard]] bool used_blink() const { return used_blink_; }

 private:
  struct Attributes {
    std::uint32_t foreground = 7;
    std::uint32_t background = 0;
    bool operator==(const Attributes&) const = default;
  };
  void rewrite_gap(const CellGrid& grid, int line, int column, std::string& out);
  void move_to(int row, int column, std::string& out);
  void set_attributes(const Cell& cell, std::string& out);
  void put_symbol(std::uint32_t symbol, std::string& out) const;

  TerminalKind kind_;
  CellLayout layout_;
  std::vector<Cell> shown_;  // what the area shows
  bool known_ = false;
  int row_ = -1;  // the cursor, in terminal coordinates; -1: not known
  int column_ = -1;
  Attributes attributes_;
  bool attributes_known_ = false;
  bool used_blink_ = false;
};

// The CP437 byte of a block element the cells use (a space for anything else).
std::uint8_t cp437_byte(std::uint32_t symbol);

}  // namespace bbsad
