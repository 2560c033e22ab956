/*
 * Models a display card in mode 101h in software. Each operation may be logged, then changes
 * display memory, the DAC, the window positions or the retrace state. Window writes go from
 * BankWindows back into the Windows helper, which copies bytes into memory at each writable
 * window's position. Every write to memory or the DAC raises a change counter that frame
 * converters compare. Status reads follow retrace_clock, let the host idle until the next edge,
 * and report each retrace as it begins.
 */
#include "platform/emulated/emulated_adapter.h"

#include <algorithm>
#include <cstring>

#include "platform/emulated/retrace_clock.h"

namespace bbsad {

EmulatedAdapter::EmulatedAdapter(CardHost& host, const CardGeometry& geometry)
    : host_(host), geometry_(geometry) {}

void EmulatedAdapter::record(CardOperation::Kind kind, std::uint32_t first, std::uint32_t second) {
  if (logging_) {
    log_.push_back({kind, first, second});
  }
}

bool EmulatedAdapter::set_vbe_mode_101() {
  // The operation is logged before the host is asked, so a refused mode set still appears in the
  // log.
  record(CardOperation::Kind::set_vbe_mode, 0x0101);
  if (!host_.accept_mode_set()) {
    return false;
  }
  // Bit 15 of the mode number is clear: display memory is cleared.
  std::fill(memory_.begin(), memory_.end(), std::uint8_t{0});
  // The fill touched every bank, so every counter goes up and a converter redraws everything.
  for (std::uint64_t& generation : bank_generation_) ++generation;
  window_position_[0] = window_position_[1] = 0;
  graphics_mode_ = true;
  return true;
}

bool EmulatedAdapter::read_window_layout() {
  record(CardOperation::Kind::read_mode_information, 0x0101);
  std::array<std::uint8_t, ModeInformation::block_size> block{};
  // The geometry is encoded into a raw block as the card would return it; a card that does not
  // answer passes nullptr instead, and any problem adopt reports makes the result false.
  geometry_.information.encode(block.data());
  return windows_.adopt(geometry_.answers_mode_information ? block.data() : nullptr) ==
         WindowProblem::none;
}

void EmulatedAdapter::set_window_position(Window window, std::uint16_t bank) {
  // This wrapper holds only a reference, so BankWindows can call move_window and write_a000 back
  // on this card.
  Windows card{*this};
  windows_.set_window_position(card, window, bank);
}

void EmulatedAdapter::write_window(std::uint16_t offset, const std::uint8_t* source,
                                   std::uint16_t word_count) {
  Windows card{*this};
  windows_.write_window(card, offset, source, word_count);
}

void EmulatedAdapter::Windows::move_window(Window window, std::uint16_t position) {
  card.record(CardOperation::Kind::set_window_position, static_cast<std::uint32_t>(window),
              position);
  card.window_position_[static_cast<std::size_t>(window)] = position;
}

// Every writable window that covers a byte of A000h:offset.. takes that
// byte; bytes that no window covers are lost.
void EmulatedAdapter::Windows::write_a000(std::uint16_t offset, const std::uint8_t* source,
                                          std::uint16_t word_count) {
  card.record(CardOperation::Kind::write_window, offset, word_count);
  const std::uint32_t address = std::uint32_t{window_segment_a000} * 16 + offset;
  // Real-mode offsets end at FFFFh.
  const std::size_t bytes = std::min<std::size_t>(std::size_t{word_count} * 4, 65'536 - offset);
  // Each writable window stores the same bytes at its own position.
  for (const Window window : both_windows) {
    if (card.geometry_.information.writable(window)) {
      card.write_through(window, address, source, bytes);
    }
  }
}

// Clips the write to the window's address range, then maps it to memory at position times
// granularity. Example with the default geometry: position 4, offset 100h, 256 bytes gives base
// 40100h, and only bank 4 is marked changed.
void EmulatedAdapter::write_through(Window window, std::uint32_t address,
                                    const std::uint8_t* source, std::size_t bytes) {
  const ModeInformation& info = geometry_.information;
  const auto w = static_cast<std::size_t>(window);
  const std::size_t window_start = std::size_t{info.window_segment[w]} * 16;
  const std::size_t window_end = window_start + std::size_t{info.window_size_kib} * 1024;
  const std::size_t begin = std::max<std::size_t>(address, window_start);
  const std::size_t end = std::min<std::size_t>(address + bytes, window_end);
  if (begin >= end) return;
  const std::size_t base =
      std::size_t{window_position_[w]} * info.granularity_kib * 1024 + (begin - window_start);
  if (base >= memory_size) return;  // beyond the card's memory: the writes go nowhere
  const std::size_t count = std::min(end - begin, memory_size - base);
  std::memcpy(memory_.data() + base, source + (begin - address), count);
  // count is at least 1 here, so the last bank is found without underflow; base FFF0h with 20h
  // bytes marks banks 0 and 1.
  for (std::size_t bank = base / bank_size; bank <= (base + count - 1) / bank_size; ++bank) {
    ++bank_generation_[bank];
  }
}

void EmulatedAdapter::write_dac_index(std::uint8_t index) {
  record(CardOperation::Kind::write_dac_index, index);
  // The cursor points at the entry's red component: index 5 starts at byte 15.
  dac_cursor_ = std::size_t{index} * 3;
}

void EmulatedAdapter::write_dac_data(std::uint8_t level) {
  record(CardOperation::Kind::write_dac_data, level);
  dac_[dac_cursor_] = level & 0x3F;  // the DAC keeps six bits
  ++dac_generation_;
  // Writes go red, green, blue, then on to the next entry; after entry 255 the cursor wraps to
  // entry 0.
  dac_cursor_ = (dac_cursor_ + 1) % dac_size;
}

std::uint8_t EmulatedAdapter::read_input_status() {
  // Time never runs behind the last poll, even when the host's clock lags the moment it idled to.
  std::uint64_t t = std::max(host_.now_ns(), last_poll_ns_);
  auto status_at = [](std::uint64_t time) {
    return retrace_clock::in_retrace(time) ? vertical_retrace_bit : std::uint8_t{0};
  };
  std::uint8_t status = status_at(t);
  // An unchanged status jumps to the next edge, so every read returns the opposite of the previous
  // one. From the start, a read at 0 ns is inside retrace 0, so it jumps to its end; the next read
  // jumps to retrace 1 and counts it. Retrace 0 is not counted because no clear status came before
  // it.
  if (status == last_status_) {
    t = retrace_clock::next_edge(t);
    host_.idle_until(t);
    status = status_at(t);
  }
  const bool retrace_began = status != 0 && last_status_ == 0;
  last_poll_ns_ = t;
  last_status_ = status;
  record(CardOperation::Kind::read_input_status, status);
  // The count is raised first, so the host's callback sees retraces_seen including this retrace.
  if (retrace_began) {
    ++retraces_seen_;
    host_.retrace_began(*this);
  }
  return status;
}

std::uint8_t EmulatedAdapter::read_keyboard_data() {
  // Reading does not clear the latch: the same code returns until another is delivered.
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
  // Level 63 becomes 255 and level 32 becomes 130.
  std::transform(dac_.begin(), dac_.end(), rgb.begin(), expand_level);
  return rgb;
}

void EmulatedAdapter::render_rgb(std::uint8_t* rgb) const {
  const auto palette = palette_rgb();
  // Only the first 640x480 bytes are shown, row by row; the rest of memory stays invisible.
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
