/*
 * Converts the card's indexed frame into a host's 32-bit pixels. changes() compares the card's
 * change counters with those last seen, then compares whole rows with its own copy of the indices.
 * draw() converts those rows through a 256-entry colour table into a scaled, clipped target. Call
 * changes first so that the colour table matches the DAC.
 */
#include "platform/emulated/true_colour_frame.h"

#include <algorithm>

namespace bbsad {

void TrueColourFrame::convert_colours(const EmulatedAdapter& card) {
  const auto rgb = card.palette_rgb();
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    // With argb8888, full red becomes FFFF0000h.
    colours_[i] = layout_.opaque | (std::uint32_t{rgb[3 * i]} << layout_.red_shift) |
                  (std::uint32_t{rgb[3 * i + 1]} << layout_.green_shift) |
                  (std::uint32_t{rgb[3 * i + 2]} << layout_.blue_shift);
  }
}

TrueColourFrame::Rows TrueColourFrame::changes(const EmulatedAdapter& card) {
  const std::uint8_t* memory = card.memory();
  // New colours change every pixel, whatever memory did.
  if (!seen_once_ || card.dac_generation() != dac_seen_) {
    convert_colours(card);
    seen_once_ = true;
    dac_seen_ = card.dac_generation();
    for (std::size_t b = 0; b < visible_banks; ++b) banks_seen_[b] = card.bank_generation(b);
    std::copy_n(memory, seen_.size(), seen_.begin());
    return all_rows;
  }
  constexpr std::size_t bank = EmulatedAdapter::bank_size;
  constexpr auto row_bytes = static_cast<std::size_t>(width);
  // Starting with first above end lets min and max narrow the range; if no row differs, Rows{} is
  // returned.
  Rows changed{height, 0};
  for (std::size_t b = 0; b < visible_banks; ++b) {
    if (card.bank_generation(b) == banks_seen_[b]) continue;
    banks_seen_[b] = card.bank_generation(b);
    // The rows this bank reaches, compared whole with what was seen.
    const std::size_t last_byte = std::min((b + 1) * bank, seen_.size()) - 1;
    for (std::size_t row = b * bank / row_bytes; row <= last_byte / row_bytes; ++row) {
      const std::uint8_t* now = memory + row * row_bytes;
      std::uint8_t* then = seen_.data() + row * row_bytes;
      if (std::equal(now, now + row_bytes, then)) continue;
      std::copy_n(now, row_bytes, then);
      changed.first = std::min(changed.first, static_cast<int>(row));
      changed.end = std::max(changed.end, static_cast<int>(row) + 1);
    }
  }
  return changed.first < changed.end ? changed : Rows{};
}

void TrueColourFrame::draw(const EmulatedAdapter& card, Rows rows,
                           const PixelTarget& target) const {
  const int s = target.scale;
  // The frame's columns and rows that land inside the target.
  const int first_column = std::max(0, (-target.left + s - 1) / s);
  const int end_column = std::clamp((target.width - target.left) / s, first_column, width);
  const int first_row = std::max(rows.first, (-target.top + s - 1) / s);
  const int end_row = std::min(rows.end, (target.height - target.top) / s);
  const auto columns = static_cast<std::size_t>(end_column - first_column);
  const auto size = static_cast<std::size_t>(s);
  for (int row = first_row; row < end_row; ++row) {
    const std::uint8_t* indices = card.memory() + static_cast<std::size_t>(row) * width +
                                  static_cast<std::size_t>(first_column);
    std::uint32_t* line = target.pixels +
                          static_cast<std::size_t>(target.top + row * s) * target.stride +
                          static_cast<std::size_t>(target.left + first_column * s);
    if (s == 1) {
      for (std::size_t x = 0; x < columns; ++x) line[x] = colours_[indices[x]];
    } else {
      for (std::size_t x = 0; x < columns; ++x)
        std::fill_n(line + x * size, size, colours_[indices[x]]);
    }
    // The same line again for the rest of the frame row's height.
    for (std::size_t copy = 1; copy < size; ++copy) {
      std::copy_n(line, columns * size, line + copy * target.stride);
    }
  }
}

}  // namespace bbsad
