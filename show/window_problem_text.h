#pragma once

#include <cstddef>
#include <cstdint>

#include "show/vbe_windows.h"

namespace bbsad {

// A line of text in fixed storage, for a message built from the card's
// numbers where there is no heap and no C library.
class MessageText {
 public:
  static constexpr std::size_t capacity = 96;

  constexpr MessageText& operator<<(const char* text) {
    while (*text != '\0') put(*text++);
    return *this;
  }
  constexpr MessageText& decimal(std::uint16_t value) {
    char digits[5] = {};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) put(digits[--count]);
    return *this;
  }
  constexpr MessageText& hex(std::uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) put("0123456789ABCDEF"[(value >> shift) & 15]);
    return *this;
  }
  [[nodiscard]] constexpr const char* data() const { return text_; }
  [[nodiscard]] constexpr std::size_t size() const { return size_; }

 private:
  constexpr void put(char c) {
    if (size_ < capacity) text_[size_++] = c;
  }
  char text_[capacity] = {};
  std::size_t size_ = 0;
};

// What the program says when a card's windows cannot be used: what the card
// reported, in the card's own terms.
constexpr MessageText window_problem_text(WindowProblem problem, const ModeInformation& info) {
  MessageText text;
  switch (problem) {
    case WindowProblem::none:
      break;
    case WindowProblem::no_mode_information:
      text << "bbsad: the card gives no VBE mode information for mode 101h";
      break;
    case WindowProblem::scan_line:
      text << "bbsad: this card's VBE mode 101h has ";
      text.decimal(info.bytes_per_scan_line) << " bytes per scan line, not 640";
      break;
    case WindowProblem::window: {
      // The writable window at A000h if there is one, else the first writable one.
      int shown = -1;
      for (const Window window : both_windows) {
        const auto w = static_cast<int>(window);
        if (info.writable(window) &&
            (shown < 0 || (info.window_segment[w] == window_segment_a000 &&
                           info.window_segment[shown] != window_segment_a000))) {
          shown = w;
        }
      }
      if (shown < 0) {
        text << "bbsad: this card's VBE mode 101h has no writable window";
        break;
      }
      text << "bbsad: this card's VBE window (";
      text.decimal(info.window_size_kib) << " KiB at ";
      text.hex(info.window_segment[shown]) << "h) is not supported";
      break;
    }
    case WindowProblem::granularity:
      text << "bbsad: this card's VBE window granularity (";
      text.decimal(info.granularity_kib) << " KiB) is not supported";
      break;
  }
  return text;
}

}  // namespace bbsad
