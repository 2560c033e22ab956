#pragma once

#include <cstddef>
#include <cstdint>

#include "show/display_adapter.h"

namespace bbsad {

// What a VBE card reports about mode 101h's windows (INT 10h AX=4F01h): the
// fields of the 256-byte mode information block that say where writes land.
struct ModeInformation {
  static constexpr std::size_t block_size = 256;
  static constexpr std::uint8_t window_exists = 0x01;  // of a window's attributes
  static constexpr std::uint8_t window_writable = 0x04;

  std::uint8_t window_attributes[2];  // A, B
  std::uint16_t granularity_kib;      // the unit of window positions
  std::uint16_t window_size_kib;
  std::uint16_t window_segment[2];  // A, B
  std::uint16_t bytes_per_scan_line;

  // The block is little-endian: attributes at 2 and 3, granularity at 4,
  // size at 6, segments at 8 and 10, bytes per scan line at 16.
  static constexpr ModeInformation decode(const std::uint8_t* block) {
    auto word = [block](std::size_t at) {
      return static_cast<std::uint16_t>(block[at] | block[at + 1] << 8);
    };
    return {{block[2], block[3]}, word(4), word(6), {word(8), word(10)}, word(16)};
  }
  constexpr void encode(std::uint8_t* block) const {
    auto put = [block](std::size_t at, std::uint16_t value) {
      block[at] = static_cast<std::uint8_t>(value);
      block[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    block[2] = window_attributes[0];
    block[3] = window_attributes[1];
    put(4, granularity_kib);
    put(6, window_size_kib);
    put(8, window_segment[0]);
    put(10, window_segment[1]);
    put(16, bytes_per_scan_line);
  }
  [[nodiscard]] constexpr bool writable(Window window) const {
    const std::uint8_t wanted = window_exists | window_writable;
    return (window_attributes[static_cast<std::size_t>(window)] & wanted) == wanted;
  }
};

// Why a card's windows cannot be used for the show.
enum class WindowProblem : std::uint8_t {
  none,
  no_mode_information,  // 4F01h did not answer AX=004Fh
  scan_line,            // rows are not 640 bytes apart
  window,               // no writable window of 32 or 64 KiB at A000h
  granularity,          // positions cannot reach every half bank
};

inline constexpr std::uint16_t window_segment_a000 = 0xA000;
inline constexpr Window both_windows[] = {Window::a, Window::b};

// How the show's 64 KiB banks map onto a card's windows: the window that is
// writable at A000h, its size, and the unit its positions count in. The
// default is the plain card: window A, 64 KiB, positions in 64 KiB.
struct WindowLayout {
  Window write_window = Window::a;
  std::uint16_t window_kib = 64;
  std::uint16_t granularity_kib = 64;

  [[nodiscard]] constexpr std::uint16_t position_of(std::uint32_t kib) const {
    return static_cast<std::uint16_t>(kib / granularity_kib);
  }
};

// Picks the layout from the card's report; WindowProblem::none when every
// byte of every bank can be reached by moving one window at A000h.
constexpr WindowProblem choose_layout(const ModeInformation& info, WindowLayout& layout) {
  if (info.bytes_per_scan_line != 640) return WindowProblem::scan_line;
  for (const Window window : both_windows) {
    if (!info.writable(window) ||
        info.window_segment[static_cast<std::size_t>(window)] != window_segment_a000) {
      continue;
    }
    const std::uint16_t size = info.window_size_kib;
    if (size != 32 && size != 64) return WindowProblem::window;
    const std::uint16_t granularity = info.granularity_kib;
    // A bank, or each half of one, must start on a position boundary.
    if (granularity == 0 || size % granularity != 0) return WindowProblem::granularity;
    layout = {window, size, granularity};
    return WindowProblem::none;
  }
  return WindowProblem::window;
}

// The operations of a card in its own units, which BankWindows drives.
template <class C>
concept VbeWindowCard = requires(C& card, Window window, std::uint16_t value,
                                 const std::uint8_t* source) {
  // INT 10h AX=4F05h BH=0: position in the card's granularity units.
  card.move_window(window, value);
  // 32-bit moves from source into A000h:offset, ascending; word_count of them.
  card.write_a000(value, source, value);
};

// The show's windows in 64 KiB banks, on a card with any supported layout.
// Moving a window moves the card's window to the bank's first position;
// a write goes through the window writable at A000h, at the bank that window
// stands at. A 32 KiB window covers half a bank, so a write that crosses the
// half is split and the window moved on between the parts; it is moved back
// before the next write that needs the first half.
class BankWindows {
 public:
  constexpr BankWindows() = default;

  // Takes the card's answer to the mode-information query, right after the
  // mode set: the 256-byte block, or null when AX was not 004Fh. Keeps the
  // layout when the windows can be used, otherwise says why not.
  constexpr WindowProblem adopt(const std::uint8_t* block) {
    if (block == nullptr) return problem_ = WindowProblem::no_mode_information;
    information_ = ModeInformation::decode(block);
    WindowLayout layout;
    problem_ = choose_layout(information_, layout);
    if (problem_ == WindowProblem::none) layout_ = layout;
    bank_[0] = bank_[1] = card_position_[0] = card_position_[1] = 0;
    return problem_;
  }

  template <VbeWindowCard C>
  void set_window_position(C& card, Window window, std::uint16_t bank) {
    bank_[index(window)] = bank;
    move(card, window, layout_.position_of(std::uint32_t{bank} * 64));
  }

  // The offset is a multiple of four and the moves stay within the bank, as
  // every write of the show's does.
  template <VbeWindowCard C>
  void write_window(C& card, std::uint16_t offset, const std::uint8_t* source,
                    std::uint16_t word_count) {
    const Window window = layout_.write_window;
    const std::uint32_t window_bytes = std::uint32_t{layout_.window_kib} * 1024;
    std::uint32_t at = offset;
    std::uint32_t words_left = word_count;
    while (words_left > 0) {
      const std::uint32_t part_kib = at / window_bytes * layout_.window_kib;
      const std::uint16_t position =
          layout_.position_of(std::uint32_t{bank_[index(window)]} * 64 + part_kib);
      if (position != card_position_[index(window)]) move(card, window, position);
      const std::uint32_t inside = at % window_bytes;
      const std::uint32_t room = (window_bytes - inside) / 4;
      const std::uint32_t words = words_left < room ? words_left : room;
      card.write_a000(static_cast<std::uint16_t>(inside), source,
                      static_cast<std::uint16_t>(words));
      const std::uint32_t bytes = words * 4;
      source += bytes;
      at += bytes;
      words_left -= words;
    }
  }

  [[nodiscard]] constexpr const WindowLayout& layout() const { return layout_; }
  [[nodiscard]] constexpr WindowProblem problem() const { return problem_; }
  [[nodiscard]] constexpr const ModeInformation& information() const { return information_; }

 private:
  static constexpr std::size_t index(Window window) { return static_cast<std::size_t>(window); }
  template <VbeWindowCard C>
  void move(C& card, Window window, std::uint16_t position) {
    card.move_window(window, position);
    card_position_[index(window)] = position;
  }

  WindowLayout layout_{};
  WindowProblem problem_ = WindowProblem::none;
  ModeInformation information_{};
  std::uint16_t bank_[2] = {0, 0};
  // Where the card's windows stand, in its units; the mode set leaves them at 0.
  std::uint16_t card_position_[2] = {0, 0};
};

}  // namespace bbsad
