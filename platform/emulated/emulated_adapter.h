#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "show/display_adapter.h"
#include "show/vbe_windows.h"

namespace bbsad {

class EmulatedAdapter;

// What differs between the hosts that drive the software card: where time
// comes from, what idling means, and what happens when a retrace begins.
class CardHost {
 public:
  CardHost() = default;
  CardHost(const CardHost&) = delete;
  CardHost& operator=(const CardHost&) = delete;
  virtual ~CardHost() = default;

  // The retrace clock's time in nanoseconds; never goes backwards.
  virtual std::uint64_t now_ns() = 0;
  // A poller is spinning on an unchanged status: let time pass until t.
  virtual void idle_until(std::uint64_t t_ns) = 0;
  // The poller has seen a retrace begin: the moment a monitor shows the frame.
  virtual void retrace_began(EmulatedAdapter& /*card*/) {}
  // Whether mode 101h can be shown (a window can be made, say).
  virtual bool accept_mode_set() { return true; }
  // Start-up is over: the picture is up, and no frame of fire drawn yet.
  virtual void show_started(EmulatedAdapter& /*card*/) {}
  virtual void text_mode_set(EmulatedAdapter& /*card*/) {}
};

// The card's windows as its mode information reports them, and whether it
// answers the query at all. The default is the plain card: one 64 KiB
// window A at A000h, writable, positioned in 64 KiB units, and no window B.
struct CardGeometry {
  ModeInformation information = {{0x07, 0x00}, 64, 64, {0xA000, 0x0000}, 640};
  bool answers_mode_information = true;
};

struct CardOperation {
  enum class Kind : std::uint8_t {
    set_vbe_mode,
    read_mode_information,
    set_window_position,
    write_window,
    write_dac_index,
    write_dac_data,
    read_input_status,
    read_keyboard_data,
    set_text_mode,
  };
  Kind kind;
  std::uint32_t first = 0;   // mode, window, offset, index, level or the byte read
  std::uint32_t second = 0;  // position in the card's units, or word count
  bool operator==(const CardOperation&) const = default;
};

// A software model of a VBE card in mode 101h: 512 KiB of display memory,
// windows A and B laid out by a geometry, the DAC, the retrace and text
// mode, and the keyboard controller's data port. The show's banks reach the
// windows through BankWindows, as on a real card. Optionally logs every
// operation the card receives, window positions in the card's units.
class EmulatedAdapter {
 public:
  static constexpr std::size_t width = 640;
  static constexpr std::size_t height = 480;
  static constexpr std::size_t visible_size = width * height;
  static constexpr std::size_t bank_size = 65'536;
  static constexpr std::size_t bank_count = 8;
  static constexpr std::size_t memory_size = bank_size * bank_count;
  static constexpr std::size_t dac_size = 768;
  static constexpr std::uint16_t mode_set_ok = 0x004F;

  explicit EmulatedAdapter(CardHost& host, const CardGeometry& geometry = {});

  // The display adapter's operations.
  bool set_vbe_mode_101();
  bool read_window_layout();
  void set_window_position(Window window, std::uint16_t bank);
  void write_window(std::uint16_t offset, const std::uint8_t* source, std::uint16_t word_count);
  void write_dac_index(std::uint8_t index);
  void write_dac_data(std::uint8_t level);
  std::uint8_t read_input_status();
  std::uint8_t read_keyboard_data();
  void set_text_mode();

  // The keyboard controller latches the last scan code delivered.
  void deliver_scan_code(std::uint8_t code) { keyboard_data_ = code; }

  // The card's state, for hosts and tests.
  [[nodiscard]] const std::uint8_t* memory() const { return memory_.data(); }
  [[nodiscard]] const std::uint8_t* dac() const { return dac_.data(); }
  // In the card's units.
  [[nodiscard]] std::uint16_t window_position(Window window) const {
    return window_position_[static_cast<std::size_t>(window)];
  }
  // The layout the card's mode information gave, or why it was refused.
  [[nodiscard]] const BankWindows& bank_windows() const { return windows_; }
  [[nodiscard]] bool in_graphics_mode() const { return graphics_mode_; }
  [[nodiscard]] std::uint64_t retraces_seen() const { return retraces_seen_; }

  // Change counters for hosts that keep a converted copy of the screen:
  // each goes up whenever anything is written to that 64 KiB bank of display
  // memory (the mode set clears them all), or to the DAC. A host that saw
  // the same numbers last time can skip that part of the conversion.
  [[nodiscard]] std::uint64_t bank_generation(std::size_t bank) const {
    return bank_generation_[bank];
  }
  [[nodiscard]] std::uint64_t dac_generation() const { return dac_generation_; }

  // Expands a 6-bit DAC level to 8 bits, as a monitor would see it.
  static constexpr std::uint8_t expand_level(std::uint8_t level) {
    return static_cast<std::uint8_t>((level << 2) | (level >> 4));
  }
  // The DAC's 256 colours in 8-bit red, green, blue.
  [[nodiscard]] std::array<std::uint8_t, dac_size> palette_rgb() const;
  // The visible 640x480 frame through the DAC: 921,600 bytes of RGB.
  void render_rgb(std::uint8_t* rgb) const;
  // The same frame as 1,228,800 bytes of opaque RGBA, the layout of a web
  // page's image data.
  void render_rgba(std::uint8_t* rgba) const;

  void log_operations(bool on) { logging_ = on; }
  [[nodiscard]] const std::vector<CardOperation>& operations() const { return log_; }
  void clear_log() { log_.clear(); }

 private:
  // The card's own window operations, which BankWindows drives.
  struct Windows {
    EmulatedAdapter& card;
    void move_window(Window window, std::uint16_t position);
    void write_a000(std::uint16_t offset, const std::uint8_t* source, std::uint16_t word_count);
  };
  void record(CardOperation::Kind kind, std::uint32_t first = 0, std::uint32_t second = 0);
  void write_through(Window window, std::uint32_t address, const std::uint8_t* source,
                     std::size_t bytes);

  CardHost& host_;
  CardGeometry geometry_;
  BankWindows windows_;
  std::vector<std::uint8_t> memory_ = std::vector<std::uint8_t>(memory_size);
  std::array<std::uint8_t, dac_size> dac_{};
  std::size_t dac_cursor_ = 0;
  std::uint16_t window_position_[2] = {0, 0};
  bool graphics_mode_ = false;
  std::uint8_t keyboard_data_ = 0;
  // The poll model: a read that would see the same status as the last one
  // lets time run to the next edge, so a spinning poller costs nothing.
  std::uint8_t last_status_ = vertical_retrace_bit;
  std::uint64_t last_poll_ns_ = 0;
  std::uint64_t retraces_seen_ = 0;
  std::array<std::uint64_t, bank_count> bank_generation_{};
  std::uint64_t dac_generation_ = 0;
  bool logging_ = false;
  std::vector<CardOperation> log_;
};

static_assert(DisplayAdapter<EmulatedAdapter>);

}  // namespace bbsad
