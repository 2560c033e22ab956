/*
 * Models what a terminal shows for an encoder's bytes, and refuses any byte outside a kind's
 * subset. feed walks the input, hands each CSI to control and each printable symbol to put, and
 * stops with a message that names the first byte it refuses. control splits the parameters and
 * handles cursor position, cursor forward, clear screen and SGR; graphic_rendition checks SGR
 * against the BBS or the xterm subset. put writes a cell with the current attributes, then moves
 * the cursor: it wraps at once in BBS mode and holds a pending wrap otherwise. same_screen then
 * compares two models cell by cell.
 */
#include "model_terminal.h"

#include <algorithm>

namespace bbsad::testing {

namespace {

// In BBS mode only these eight shade and block bytes are accepted above 0x7F.
bool is_cp437_block(unsigned char byte) {
  switch (byte) {
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
      return true;
    default:
      return false;
  }
}

// The code points of CP437's block bytes, so both kinds compare alike.
std::uint32_t cp437_symbol(unsigned char byte) {
  // Any other byte comes back unchanged, which for the ASCII range is already its code point.
  switch (byte) {
    case 0xB0:
      return 0x2591;
    case 0xB1:
      return 0x2592;
    case 0xB2:
      return 0x2593;
    case 0xDB:
      return 0x2588;
    case 0xDC:
      return 0x2584;
    case 0xDD:
      return 0x258C;
    case 0xDE:
      return 0x2590;
    case 0xDF:
      return 0x2580;
    default:
      return byte;
  }
}

}  // namespace

std::string ModelTerminal::feed(std::string_view bytes) {
  std::size_t i = 0;
  // offset_ holds the bytes of earlier accepted feeds, so a message points into the whole stream,
  // not just this chunk.
  const auto where = [&] { return " at byte " + std::to_string(offset_ + i); };
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B) {
      // Only ESC [ is accepted; any other escape, or an ESC as the chunk's last byte, is refused.
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[')
        return "an escape that is not CSI" + where();
      std::size_t end = i + 2;
      while (end < bytes.size() &&
             ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
        ++end;
      }
      // A CSI whose parameters run to the end of the chunk is refused, not carried over to the
      // next feed.
      if (end >= bytes.size()) return "a CSI cut short" + where();
      const std::string error = control(bytes.substr(i + 2, end - i - 2), bytes[end]);
      if (!error.empty()) return error + where();
      i = end + 1;
      continue;
    }
    // C0 controls and DEL are refused in both modes; only CSI may change state.
    if (byte < 0x20 || byte == 0x7F) return "control byte " + std::to_string(byte) + where();
    if (bbs_) {
      if (byte >= 0x80 && !is_cp437_block(byte)) {
        return "byte " + std::to_string(byte) + " is not a CP437 block" + where();
      }
      put(cp437_symbol(byte));
      ++i;
      continue;
    }
    // UTF-8: one to three bytes here.
    std::uint32_t symbol = byte;
    std::size_t length = 1;
    // The lead byte fixes the length and its payload bits. For E2 96 80: 0x02, then (0x02<<6)|0x16
    // = 0x96, then (0x96<<6)|0x00 = 0x2580.
    if (byte >= 0xE0) {
      length = 3;
      symbol = byte & 0x0F;
    } else if (byte >= 0xC0) {
      length = 2;
      symbol = byte & 0x1F;
    } else if (byte >= 0x80) {
      return "a stray UTF-8 continuation byte" + where();
    }
    if (i + length > bytes.size()) return "UTF-8 cut short" + where();
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return "bad UTF-8" + where();
      symbol = (symbol << 6) | (next & 0x3F);
    }
    put(symbol);
    i += length;
  }
  // offset_ advances only when the whole chunk was accepted.
  offset_ += bytes.size();
  return {};
}

std::string ModelTerminal::control(std::string_view parameters, char final_byte) {
  std::vector<int> numbers;
  std::size_t start = 0;
  // Using <= means an empty string or a trailing ';' still yields a number: "" gives {-1} and "2;"
  // gives {2, -1}, where -1 marks an omitted parameter.
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const std::string_view number = parameters.substr(start, end - start);
    numbers.push_back(number.empty() ? -1 : std::stoi(std::string(number)));
    start = end + 1;
  }
  switch (final_byte) {
    case 'H': {
      // Row and column must both be given and be at least 1. They are 1-based, so CSI 1;1 H puts
      // the cursor on row_ 0, column_ 0.
      if (numbers.size() != 2 || numbers[0] < 1 || numbers[1] < 1)
        return "CUP without row and column";
      if (numbers[0] > lines_ || numbers[1] > columns_) return "CUP outside the screen";
      row_ = numbers[0] - 1;
      column_ = numbers[1] - 1;
      pending_wrap_ = false;
      return {};
    }
    case 'C': {
      if (numbers.size() != 1) return "CUF with more than one number";
      // An omitted count means one. Moving onto the last column is allowed and moving past it is
      // refused: on 80 columns, from column_ 70 the largest count is 9.
      const int count = numbers[0] < 0 ? 1 : numbers[0];
      if (column_ + count >= columns_) return "CUF past the last column";
      column_ += count;
      pending_wrap_ = false;
      return {};
    }
    case 'J':
      // Only a whole-screen clear is accepted. Cells take the current colours, and the cursor goes
      // home only in BBS mode.
      if (numbers != std::vector<int>{2}) return "ED other than 2";
      for (Cell& cell : cells_) cell = Cell{' ', foreground_, background_, false};
      if (bbs_) row_ = column_ = 0;
      return {};
    case 'm':
      return graphic_rendition(numbers);
    default:
      return std::string("CSI final ") + final_byte;
  }
}

std::string ModelTerminal::graphic_rendition(const std::vector<int>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    // An empty parameter (-1) resets just as 0 does, so CSI m and CSI 0 m are the same.
    if (n == 0 || n == -1) {
      bold_ = blink_ = false;
      // A BBS client's plain attributes are light grey on black.
      foreground_ = bbs_ ? "7" : "default";
      background_ = bbs_ ? "0" : "default";
    } else if (bbs_ && n == 1) {
      bold_ = true;
    } else if (bbs_ && n == 5) {
      blink_ = true;
      used_blink_ = true;
    } else if (bbs_ && n >= 30 && n <= 37) {
      foreground_ = std::to_string(n - 30);
    } else if (bbs_ && n >= 40 && n <= 47) {
      background_ = std::to_string(n - 40);
    } else if (!bbs_ && (n == 38 || n == 48)) {
      // After 38 or 48, a 5 takes one more number and a 2 takes three; for example 38;2;255;0;0
      // sets foreground_ to "2;255;0;0".
      const std::size_t count = i + 1 >= p.size() ? 0 : p[i + 1] == 5 ? 1 : p[i + 1] == 2 ? 3 : 0;
      // The colour's last number sits at index i + 1 + count, so that index must exist in p.
      if (count == 0 || i + 1 + count >= p.size()) return "SGR 38/48 without its colour";
      std::string colour = std::to_string(p[i + 1]);
      for (std::size_t k = 0; k < count; ++k) {
        const int value = p[i + 2 + k];
        if (value < 0 || value > 255) return "SGR colour out of range";
        colour += ';';
        colour += std::to_string(value);
      }
      (n == 38 ? foreground_ : background_) = colour;
      // Skips the selector and its numbers, so the loop's ++i lands on the next attribute.
      i += 1 + count;
    } else {
      return "SGR " + std::to_string(n) + " is not in this kind's subset";
    }
  }
  return {};
}

void ModelTerminal::put(std::uint32_t symbol) {
  // A wrap held from writing the last column is taken only now, so xterm mode can fill the
  // bottom-right cell without scrolling.
  if (pending_wrap_) {
    pending_wrap_ = false;
    column_ = 0;
    // Running off the bottom counts a scroll and keeps the cursor on the last line; the cells
    // themselves are not moved.
    if (++row_ == lines_) {
      ++scrolls_;
      row_ = lines_ - 1;
    }
  }
  Cell& cell = cells_[static_cast<std::size_t>(row_) * static_cast<std::size_t>(columns_) +
                      static_cast<std::size_t>(column_)];
  cell.symbol = symbol;
  // Bold and blink are folded into the colour strings, so Cell's == compares them along with the
  // colour.
  cell.foreground = (bold_ ? "bold " : "") + foreground_;
  cell.background = (blink_ ? "blink " : "") + background_;
  cell.written = true;
  if (column_ + 1 < columns_) {
    ++column_;
  } else if (bbs_) {
    column_ = 0;
    if (++row_ == lines_) {
      ++scrolls_;
      row_ = lines_ - 1;
    }
  } else {
    pending_wrap_ = true;
  }
}

bool ModelTerminal::same_screen(const ModelTerminal& other, std::string& where) const {
  for (int line = 0; line < lines_; ++line) {
    for (int column = 0; column < columns_; ++column) {
      // Uses Cell's ==, which ignores the background under a full block and the foreground of a
      // space.
      if (!(at(line, column) == other.at(line, column))) {
        const Cell& a = at(line, column);
        const Cell& b = other.at(line, column);
        where = "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1) +
                ": " + std::to_string(a.symbol) + " " + a.foreground + " on " + a.background +
                " against " + std::to_string(b.symbol) + " " + b.foreground + " on " + b.background;
        return false;
      }
    }
  }
  return true;
}

}  // namespace bbsad::testing
