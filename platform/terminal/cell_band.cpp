#include "platform/terminal/cell_band.h"

#include <algorithm>
#include <cstring>

namespace bbsad {

namespace {
constexpr int width = 640;
constexpr int height = 480;
constexpr int field_bits = 21;
constexpr std::uint64_t field_mask = (std::uint64_t{1} << field_bits) - 1;
}  // namespace

BandCells::BandCells(const CellLayout& layout, const CellPalette& palette)
    : layout_(layout), palette_(&palette) {
  first_row_ = layout_.half_line_start(2 * layout_.band_line);
  // Every other column and row where a half-cell is at least 4x4 pixels, else all.
  step_ = 640 / layout_.columns >= 4 && 480 / (2 * layout_.lines) >= 4 ? 2 : 1;
  // Sample i is at x = step * i; column c takes the samples before sample_end_[c].
  std::vector<int> column_of_sample;
  for (int x = 0; x < width; x += step_) {
    int column = 0;
    while (column + 1 < layout_.columns && layout_.column_start(column + 1) <= x) ++column;
    column_of_sample.push_back(column);
  }
  sample_end_.assign(static_cast<std::size_t>(layout_.columns), 0);
  for (std::size_t i = 0; i < column_of_sample.size(); ++i) {
    sample_end_[static_cast<std::size_t>(column_of_sample[i])] = static_cast<std::uint16_t>(i + 1);
  }
  const int first_half = 2 * layout_.band_line;
  for (int y = first_row_; y < height; y += step_) {
    int half = first_half;
    while (half + 1 < 2 * layout_.lines && layout_.half_line_start(half + 1) <= y) ++half;
    half_line_.push_back(half - first_half);
  }
  const int halves = 2 * (layout_.lines - layout_.band_line);
  std::vector<std::uint64_t> samples(static_cast<std::size_t>(halves * layout_.columns), 0);
  for (const int half : half_line_) {
    for (const int column : column_of_sample) {
      ++samples[cell_index(half, column, layout_.columns)];
    }
  }
  // Means by a multiplication: a division per channel and half-cell would cost more
  // than the sums themselves.
  for (const std::uint64_t count : samples) {
    // Every half-cell is at least two pixels each way, so it has a sample.
    const std::uint64_t taken = std::max<std::uint64_t>(count, 1);
    reciprocals_.push_back(((std::uint64_t{1} << 32) + taken - 1) / taken);
  }
  sums_.assign(samples.size(), 0);
}

void BandCells::take_palette(const EmulatedAdapter& card) {
  if (have_palette_ && std::memcmp(dac_.data(), card.dac(), dac_.size()) == 0) return;
  std::memcpy(dac_.data(), card.dac(), dac_.size());
  const auto rgb = card.palette_rgb();
  for (std::size_t i = 0; i < packed_.size(); ++i) {
    packed_[i] = (std::uint64_t{rgb[3 * i]} << (2 * field_bits)) |
                 (std::uint64_t{rgb[3 * i + 1]} << field_bits) | rgb[3 * i + 2];
  }
  have_palette_ = true;
}

void BandCells::update(const EmulatedAdapter& card, CellGrid& grid) {
  take_palette(card);
  std::fill(sums_.begin(), sums_.end(), 0);
  const std::uint8_t* memory = card.memory();
  const auto step = static_cast<std::size_t>(step_);
  for (std::size_t r = 0; r < half_line_.size(); ++r) {
    const std::uint8_t* row =
        memory + static_cast<std::size_t>(first_row_ + step_ * static_cast<int>(r)) * width;
    std::uint64_t* sums = sums_.data() + static_cast<std::size_t>(half_line_[r] * layout_.columns);
    // Each column's samples in a register: adding to memory sample by sample would
    // wait on the store before each add.
    std::size_t i = 0;
    for (std::size_t column = 0; column < sample_end_.size(); ++column) {
      std::uint64_t sum = 0;
      for (; i < sample_end_[column]; ++i) sum += packed_[row[step * i]];
      sums[column] += sum;
    }
  }
  const auto mean = [this](std::size_t half) {
    const std::uint64_t sum = sums_[half];
    const std::uint64_t reciprocal = reciprocals_[half];
    const auto channel = [reciprocal](std::uint64_t total) {
      // Rounded to the nearest level.
      return static_cast<std::uint8_t>((total * reciprocal + (std::uint64_t{1} << 31)) >> 32);
    };
    return Rgb{channel(sum >> (2 * field_bits)), channel((sum >> field_bits) & field_mask),
               channel(sum & field_mask)};
  };
  for (int line = layout_.band_line; line < layout_.lines; ++line) {
    const auto top_half = cell_index(2 * (line - layout_.band_line), 0, layout_.columns);
    const auto bottom_half = top_half + static_cast<std::size_t>(layout_.columns);
    for (int column = 0; column < layout_.columns; ++column) {
      const auto c = static_cast<std::size_t>(column);
      grid.at(line, column) = palette_->half_blocks(palette_->nearest(mean(top_half + c)),
                                                    palette_->nearest(mean(bottom_half + c)));
    }
  }
}

}  // namespace bbsad
