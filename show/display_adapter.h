#pragma once

#include <concepts>
#include <cstdint>

namespace bbsad {

// The display adapter as the show sees it: a VBE card in mode 101h
// (640x480, one byte per pixel, reached in 64 KiB banks through a window at
// A000h), its DAC and status ports, plus the keyboard controller's data
// port. Cards count window positions in their own units and may have 32 KiB
// windows; the adapter hides that (see show/vbe_windows.h). Every host (a real card under DOS, the
// software model behind the desktop, headless and web hosts) provides these calls.
enum class Window : std::uint8_t { a = 0, b = 1 };

namespace port {
inline constexpr std::uint16_t keyboard_data = 0x60;
inline constexpr std::uint16_t dac_write_index = 0x3C8;
inline constexpr std::uint16_t dac_data = 0x3C9;
inline constexpr std::uint16_t input_status_1 = 0x3DA;
}  // namespace port

inline constexpr std::uint8_t vertical_retrace_bit = 0x08;  // of input status register 1
inline constexpr std::uint8_t escape_make_code = 0x01;      // scan-code set 1
inline constexpr std::uint8_t escape_break_code = 0x81;
inline constexpr std::uint16_t bank_size_in_words = 16'384;  // 64 KiB of 32-bit moves

template <class A>
concept DisplayAdapter = requires(A& adapter, Window window, std::uint16_t value,
                                  const std::uint8_t* source, std::uint8_t byte) {
  // INT 10h AX=4F02h BX=0101h. True when the card answers AX=004Fh.
  { adapter.set_vbe_mode_101() } -> std::same_as<bool>;
  // INT 10h AX=4F01h CX=0101h, the mode information: true when the card
  // answers and its windows reach every bank through A000h.
  { adapter.read_window_layout() } -> std::same_as<bool>;
  // Moves the window to a bank: writes at A000h:offset then land at
  // 64 KiB x bank + offset.
  adapter.set_window_position(window, value);
  // 32-bit moves from source into A000h:offset, ascending; word_count of them.
  adapter.write_window(value, source, value);
  // Port 3C8h (DAC write index) and 3C9h (DAC data, red, green, blue in turn).
  adapter.write_dac_index(byte);
  adapter.write_dac_data(byte);
  // Port 3DAh, input status register 1: bit 3 is vertical retrace.
  { adapter.read_input_status() } -> std::same_as<std::uint8_t>;
  // Port 60h: the last scan code the keyboard delivered.
  { adapter.read_keyboard_data() } -> std::same_as<std::uint8_t>;
  // INT 10h AX=0003h: 80x25 colour text.
  adapter.set_text_mode();
};

// Waits for the start of a fresh vertical retrace: first out of any retrace
// already under way, then into the next one, so the fire runs at one frame
// per refresh however fast the machine is.
template <DisplayAdapter A>
void wait_for_retrace(A& adapter) {
  while ((adapter.read_input_status() & vertical_retrace_bit) != 0) {
  }
  while ((adapter.read_input_status() & vertical_retrace_bit) == 0) {
  }
}

}  // namespace bbsad
