#include "platform/emulated/emulated_adapter.h"

#include <algorithm>
#include <cstring>

#include "platform/emulated/retrace_clock.h"

namespace bbsad {

EmulatedAdapter::EmulatedAdapter(CardHost& host, WriteWindows writes)
    : host_(host), writes_(writes) {}

void EmulatedAdapter::record(CardOperation::Kind kind, std::uint32_t first, std::uint32_t second) {
  if (logging_) {
    log_.push_back({kind, first, second});
  }
}

bool EmulatedAdapter::set_vbe_mode_101() {
  record(CardOperation::Kind::set_vbe_mode, 0x0101);
  if (!host_.accept_mode_set()) {
    return false;
  }
  // Bit 15 of the mode number is clear: display memory is cleared.
  std::fill(memory_.begin(), memory_.end(), std::uint8_t{0});
  for (std::uint64_t& generation : bank_generation_) ++generation;
  window_position_[0] = window_position_[1] = 0;
  graphics_mode_ = true;
  return true;
}

void EmulatedAdapter::set_window_position(Window window, std::uint16_t position) {
  record(CardOperation::Kind::set_window_position, static_cast<std::uint32_t>(window), position);
  window_position_[static_cast<std::size_t>(window)] = position;
}

void EmulatedAdapter::write_through(Window window, std::uint16_t offset, const std::uint8_t* source,
                                    std::size_t bytes) {
  const std::size_t bank = window_position(window);
  if (bank >= bank_count) {
    return;  // beyond the card's memory: the writes go nowhere
  }
  std::memcpy(memory_.data() + bank * bank_size + offset, source, bytes);
  ++bank_generation_[bank];
}

void EmulatedAdapter::write_window(std::uint16_t offset, const std::uint8_t* source,
                                   std::uint16_t word_count) {
  record(CardOperation::Kind::write_window, offset, word_count);
  // The window is 64 KiB: moves past its end are lost.
  const std::size_t bytes = std::min<std::size_t>(std::size_t{word_count} * 4, bank_size - offset);
  if (writes_ != WriteWindows::b) {
    write_through(Window::a, offset, source, bytes);
  }
  if (writes_ != WriteWindows::a) {
    write_through(Window::b, offset, source, bytes);
  }
}

void EmulatedAdapter::write_dac_index(std::uint8_t index) {
  record(CardOperation::Kind::write_dac_index, index);
  dac_cursor_ = std::size_t{index} * 3;
}

void EmulatedAdapter::write_dac_data(std::uint8_t level) {
  record(CardOperation::Kind::write_dac_data, level);
  dac_[dac_cursor_] = level & 0x3F;  // the DAC keeps six bits
  ++dac_generation_;
  dac_cursor_ = (dac_cursor_ + 1) % dac_size;
}

std::uint8_t EmulatedAdapter::read_input_status() {
  std::uint64_t t = std::max(host_.now_ns(), last_poll_ns_);
  auto status_at = [](std::uint64_t time) {
    return retrace_clock::in_retrace(time) ? vertical_retrace_bit : std::uint8_t{0};
  };
  std::uint8_t status = status_at(t);
  if (status == last_status_) {
    t = retrace_clock::next_edge(t);
    host_.idle_until(t);
    status = status_at(t);
  }
  const bool retrace_began = status != 0 && last_status_ == 0;
  last_poll_ns_ = t;
  last_status_ = status;
  record(CardOperation::Kind::read_input_status, status);
  if (retrace_began) {
    ++retraces_seen_;
    host_.retrace_began(*this);
  }
  return status;
}

std::uint8_t EmulatedAdapter::read_keyboard_data() {
  record(CardOperation::Kind::read_keyboard_data, keyboard_data_);
  return keyboard_data_;
}

void EmulatedAdapter::set_text_mode() {
  record(CardOperation::Kind::set_text_mode, 0x0003);
  graphics_mode_ = false;
  host_.text_mode_set(*this);
}

std::array<std::uint8_t, EmulatedAdapter::dac_size> EmulatedAdapter::palette_rgb() const {
  std::array<std::uint8_t, dac_size> rgb{};
  std::transform(dac_.begin(), dac_.end(), rgb.begin(), expand_level);
  return rgb;
}

void EmulatedAdapter::render_rgb(std::uint8_t* rgb) const {
  const auto palette = palette_rgb();
  for (std::size_t i = 0; i < visible_size; ++i) {
    std::memcpy(rgb + 3 * i, palette.data() + 3 * std::size_t{memory_[i]}, 3);
  }
}

void EmulatedAdapter::render_rgba(std::uint8_t* rgba) const {
  const auto palette = palette_rgb();
  for (std::size_t i = 0; i < visible_size; ++i) {
    std::memcpy(rgba + 4 * i, palette.data() + 3 * std::size_t{memory_[i]}, 3);
    rgba[4 * i + 3] = 0xFF;
  }
}

}  // namespace bbsad
