#pragma once

#include <cstdint>

#include "platform/dos/real_mode.h"
#include "show/display_adapter.h"
#include "show/vbe_windows.h"

namespace bbsad::dos {

// The real card: the VBE BIOS for the mode and the windows, display memory
// at A000h, the DAC and status ports, and the keyboard controller. What it
// keeps is the window layout from the card's mode information; the show's
// banks reach the card's windows through it.
class DosAdapter {
 public:
  static constexpr std::uint16_t vbe_success = 0x004F;
  static constexpr std::uint16_t vbe_set_mode = 0x4F02;
  static constexpr std::uint16_t vbe_window_control = 0x4F05;
  static constexpr std::uint16_t vbe_mode_640x480x256 = 0x0101;
  static constexpr std::uint16_t text_mode_80x25 = 0x0003;

  static bool set_vbe_mode_101() {
    return video_bios(vbe_set_mode, vbe_mode_640x480x256) == vbe_success;
  }
  bool read_window_layout() {
    const bool answered = vbe_mode_information(vbe_mode_640x480x256, block_) == vbe_success;
    return windows_.adopt(answered ? block_ : nullptr) == WindowProblem::none;
  }
  void set_window_position(Window window, std::uint16_t bank) {
    Bios bios;
    windows_.set_window_position(bios, window, bank);
  }
  void write_window(std::uint16_t offset, const std::uint8_t* source, std::uint16_t word_count) {
    Bios bios;
    windows_.write_window(bios, offset, source, word_count);
  }
  static void write_dac_index(std::uint8_t index) { write_port(port::dac_write_index, index); }
  static void write_dac_data(std::uint8_t level) { write_port(port::dac_data, level); }
  static std::uint8_t read_input_status() { return read_port(port::input_status_1); }
  static std::uint8_t read_keyboard_data() { return read_port(port::keyboard_data); }
  static void set_text_mode() { video_bios(text_mode_80x25); }

  [[nodiscard]] const BankWindows& bank_windows() const { return windows_; }

 private:
  // The card's own window operations, in its units.
  struct Bios {
    // BH = 0 asks to set the window; BL picks it.
    static void move_window(Window window, std::uint16_t position) {
      video_bios(vbe_window_control, static_cast<std::uint16_t>(window), position);
    }
    static void write_a000(std::uint16_t offset, const std::uint8_t* source,
                           std::uint16_t word_count) {
      copy_words_to_segment(window_segment_a000, offset, source, word_count);
    }
  };

  BankWindows windows_;
  std::uint8_t block_[ModeInformation::block_size];
};

static_assert(DisplayAdapter<DosAdapter>);

}  // namespace bbsad::dos
