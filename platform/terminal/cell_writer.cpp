#include "platform/terminal/cell_writer.h"

#include <charconv>

namespace bbsad {

namespace {

void append_number(std::string& out, std::uint32_t value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

int digit_count(int value) {
  return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

// What of a cell's colours its symbol shows.
bool shows_foreground(std::uint32_t symbol) {
  return symbol != symbols::space;
}
bool shows_background(std::uint32_t symbol) {
  return symbol != symbols::full;
}

}  // namespace

std::uint8_t cp437_byte(std::uint32_t symbol) {
  switch (symbol) {
    case symbols::full:
      return 0xDB;
    case symbols::lower_half:
      return 0xDC;
    case symbols::upper_half:
      return 0xDF;
    case symbols::left_half:
      return 0xDD;
    case symbols::right_half:
      return 0xDE;
    case symbols::light_shade:
      return 0xB0;
    case symbols::medium_shade:
      return 0xB1;
    case symbols::dark_shade:
      return 0xB2;
    default:
      return 0x20;
  }
}

CellWriter::CellWriter(TerminalKind kind, const CellLayout& layout)
    : kind_(kind), layout_(layout), shown_(cell_index(layout.lines, 0, layout.columns)) {}

void CellWriter::write(const CellGrid& grid, std::string& out, int first_changed) {
  if (!known_) {
    // A clear screen, in the plain attributes. ED 2 homes the cursor on BBS clients but
    // not on xterm: the cursor's place stays unknown until the first jump.
    out += "\x1b[0m\x1b[2J";
    attributes_ = {};
    attributes_known_ = true;
    row_ = column_ = -1;
  }
  for (int line = known_ ? first_changed : 0; line < layout_.lines; ++line) {
    for (int column = 0; column < layout_.columns; ++column) {
      // A BBS client scrolls at once when the last cell is written.
      if (layout_.is_bottom_right(line, column)) continue;
      const Cell& cell = grid.at(line, column);
      Cell& shown = shown_[cell_index(line, column, layout_.columns)];
      if (known_ && cell == shown) continue;
      rewrite_gap(grid, line, column, out);
      move_to(layout_.top + line, layout_.left + column, out);
      set_attributes(cell, out);
      put_symbol(cell.symbol, out);
      shown = cell;
      ++column_;
      // The last column: a BBS client wraps at once, xterm waits; jump next time.
      if (column_ >= layout_.terminal.columns) row_ = column_ = -1;
    }
  }
  known_ = true;
}

void CellWriter::rewrite_gap(const CellGrid& grid, int line, int column, std::string& out) {
  // A CP437 cell is one byte and a jump forward three or four: up to three unchanged
  // cells are cheaper written again, where they need no change of attributes.
  constexpr int most_cells = 3;
  const int row = layout_.top + line;
  const int from = column_ - layout_.left;
  if (kind_ != TerminalKind::ansi || row != row_ || from < 0 || column - from < 1 ||
      column - from > most_cells || !attributes_known_) {
    return;
  }
  for (int c = from; c < column; ++c) {
    const Cell& cell = grid.at(line, c);
    if ((shows_foreground(cell.symbol) && cell.foreground != attributes_.foreground) ||
        (shows_background(cell.symbol) && cell.background != attributes_.background)) {
      return;
    }
  }
  for (int c = from; c < column; ++c) put_symbol(grid.at(line, c).symbol, out);
  column_ = layout_.left + column;
}

void CellWriter::move_to(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  const int jump = 4 + digit_count(row + 1) + digit_count(column + 1);  // ESC [ r ; c H
  if (row == row_ && column > column_) {
    const int gap = column - column_;
    const int forward = gap == 1 ? 3 : 3 + digit_count(gap);  // ESC [ n C
    if (forward < jump) {
      out += "\x1b[";
      if (gap > 1) append_number(out, static_cast<std::uint32_t>(gap));
      out += 'C';
      column_ = column;
      return;
    }
  }
  out += "\x1b[";
  append_number(out, static_cast<std::uint32_t>(row + 1));
  out += ';';
  append_number(out, static_cast<std::uint32_t>(column + 1));
  out += 'H';
  row_ = row;
  column_ = column;
}

void CellWriter::set_attributes(const Cell& cell, std::string& out) {
  Attributes wanted = attributes_;
  if (shows_foreground(cell.symbol)) wanted.foreground = cell.foreground;
  if (shows_background(cell.symbol)) wanted.background = cell.background;
  if (attributes_known_ && wanted == attributes_) return;

  // The parameters go straight into `out`, after "CSI".
  out += "\x1b[";
  bool first = true;
  const auto add = [&out, &first](std::uint32_t value) {
    if (!first) out += ';';
    first = false;
    append_number(out, value);
  };
  if (kind_ == TerminalKind::ansi) {
    // Bold and blink are only turned off by SGR 0, which resets the colours too.
    const bool bold = wanted.foreground >= 8;
    const bool blink = wanted.background >= 8;
    const bool was_bold = attributes_.foreground >= 8;
    const bool was_blink = attributes_.background >= 8;
    const bool reset = !attributes_known_ || (was_bold && !bold) || (was_blink && !blink);
    Attributes from = attributes_;
    if (reset) {
      add(0);
      from = {};
    }
    if (bold && (reset || !was_bold)) add(1);
    if (blink && (reset || !was_blink)) add(5);
    if (wanted.foreground % 8 != from.foreground % 8) add(30 + wanted.foreground % 8);
    if (wanted.background % 8 != from.background % 8) add(40 + wanted.background % 8);
    used_blink_ = used_blink_ || blink;
  } else {
    const std::uint32_t mode = kind_ == TerminalKind::colour256 ? 5 : 2;
    const auto colour = [&](std::uint32_t base, std::uint32_t value) {
      add(base);
      add(mode);
      if (mode == 5) {
        add(value);
      } else {
        add(value >> 16);
        add((value >> 8) & 0xFF);
        add(value & 0xFF);
      }
    };
    if (!attributes_known_ || wanted.foreground != attributes_.foreground) {
      colour(38, wanted.foreground);
    }
    if (!attributes_known_ || wanted.background != attributes_.background) {
      colour(48, wanted.background);
    }
  }
  out += 'm';
  attributes_ = wanted;
  attributes_known_ = true;
}

void CellWriter::put_symbol(std::uint32_t symbol, std::string& out) const {
  if (kind_ == TerminalKind::ansi) {
    out.push_back(static_cast<char>(cp437_byte(symbol)));
  } else {
    append_utf8(out, symbol);
  }
}

}  // namespace bbsad
