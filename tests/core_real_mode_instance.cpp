// Instantiates the show sequence on the smallest possible adapter, so the
// real-mode build check also covers the header-only parts of the core.
#include <cstdint>

#include "show/show_sequence.h"

namespace {

struct NullAdapter {
  bool set_vbe_mode_101() { return true; }
  bool read_window_layout() { return true; }
  void set_window_position(bbsad::Window, std::uint16_t) {}
  void write_window(std::uint16_t, const std::uint8_t*, std::uint16_t) {}
  void write_dac_index(std::uint8_t) {}
  void write_dac_data(std::uint8_t) {}
  std::uint8_t read_input_status() { return status ^= bbsad::vertical_retrace_bit; }
  std::uint8_t read_keyboard_data() { return bbsad::escape_make_code; }
  void set_text_mode() {}
  std::uint8_t status = 0;
};

}  // namespace

bbsad::ShowEnd real_mode_show(bbsad::FireField& field, bbsad::RandomGenerator& random,
                              const bbsad::Picture& picture) {
  NullAdapter adapter;
  return bbsad::run_show(adapter, field, random, picture, bbsad::colour_table);
}
