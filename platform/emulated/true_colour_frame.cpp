#include "platform/emulated/true_colour_frame.h"

#include <algorithm>

namespace bbsad {

void TrueColourFrame::convert_colours(const EmulatedAdapter& card) {
  const auto rgb = card.palette_rgb();
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] = layout_.opaque | (std::uint32_t{rgb[3 * i]} << layout_.red_shift) |
                  (std::uint32_t{rgb[3 * i + 1]} << layout_.green_shift) |
                  (std::uint32_t{rgb[3 * i + 2]} << layout_.blue_shift);
  }
}

void TrueColourFrame::convert_bank(const EmulatedAdapter& card, std::size_t bank) {
  const std::size_t begin = bank * EmulatedAdapter::bank_size;
  const std::size_t end = std::min(begin + EmulatedAdapter::bank_size, pixels_.size());
  const std::uint8_t* indices = card.memory();
  for (std::size_t i = begin; i < end; ++i) pixels_[i] = colours_[indices[i]];
}

TrueColourFrame::Rows TrueColourFrame::update(const EmulatedAdapter& card) {
  // New colours change every pixel, whatever memory did.
  const bool all = !converted_once_ || card.dac_generation() != dac_seen_;
  if (all) {
    convert_colours(card);
    dac_seen_ = card.dac_generation();
    converted_once_ = true;
  }
  std::size_t first = pixels_.size();
  std::size_t end = 0;
  for (std::size_t bank = 0; bank < visible_banks; ++bank) {
    if (!all && card.bank_generation(bank) == banks_seen_[bank]) continue;
    banks_seen_[bank] = card.bank_generation(bank);
    convert_bank(card, bank);
    first = std::min(first, bank * EmulatedAdapter::bank_size);
    end = std::min(pixels_.size(), (bank + 1) * EmulatedAdapter::bank_size);
  }
  if (end == 0) return {};
  return {first / width, (end + width - 1) / width};
}

}  // namespace bbsad
