#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bbsad::testing {

// A small terminal for the encoder's tests that refuses anything outside what a kind
// may send. `bbs` behaves as a BBS client does: CP437, and writing the last column
// wraps at once (so writing the bottom-right cell scrolls); otherwise as xterm: UTF-8,
// and the cursor waits on the last column. Third-party terminals (pyte, xterm,
// ansilove) check the same bytes in the script tests; this one names the first
// offending byte.
class ModelTerminal {
 public:
  struct Cell {
    std::uint32_t symbol = ' ';
    std::string foreground = "default";  // what is shown: "bold 3", "38;5;196", ...
    std::string background = "default";
    bool written = false;
    bool operator==(const Cell& other) const {
      // A space shows no foreground, a full block no background.
      return symbol == other.symbol && (symbol == 0x2588 || background == other.background) &&
             (symbol == ' ' || foreground == other.foreground);
    }
  };

  ModelTerminal(int columns, int lines, bool bbs) : columns_(columns), lines_(lines), bbs_(bbs) {
    cells_.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(lines));
  }

  // Feeds bytes; returns empty or what was wrong, and where.
  std::string feed(std::string_view bytes);

  [[nodiscard]] const Cell& at(int line, int column) const {
    return cells_[static_cast<std::size_t>(line) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
  }
  [[nodiscard]] bool same_screen(const ModelTerminal& other, std::string& where) const;
  [[nodiscard]] int scrolls() const { return scrolls_; }
  [[nodiscard]] bool used_blink() const { return used_blink_; }

 private:
  std::string control(std::string_view parameters, char final_byte);
  std::string graphic_rendition(const std::vector<int>& parameters);
  void put(std::uint32_t symbol);

  int columns_;
  int lines_;
  bool bbs_;
  std::vector<Cell> cells_;
  int row_ = 0;
  int column_ = 0;
  bool pending_wrap_ = false;
  bool bold_ = false;
  bool blink_ = false;
  std::string foreground_ = "default";
  std::string background_ = "default";
  int scrolls_ = 0;
  bool used_blink_ = false;
  std::size_t offset_ = 0;
};

}  // namespace bbsad::testing
