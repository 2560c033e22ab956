#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/emulated/emulated_adapter.h"
#include "platform/terminal/cell_grid.h"
#include "platform/terminal/cell_palette.h"

namespace bbsad {

// The cells the fire reaches, made from the card every frame without a general
// image-to-text library (which costs about a millisecond a frame): each half-cell is
// the mean colour of a grid of its pixels (every other column and row), and the cell
// shows its two halves as half blocks in the kind's nearest colours.
class BandCells {
 public:
  BandCells(const CellLayout& layout, const CellPalette& palette);

  // Fills the grid's lines from layout.band_line on.
  void update(const EmulatedAdapter& card, CellGrid& grid);

 private:
  void take_palette(const EmulatedAdapter& card);

  CellLayout layout_;
  const CellPalette* palette_;
  int first_row_ = 0;                       // the first screen row sampled
  int step_ = 2;                            // pixels between samples, across and down
  std::vector<std::uint16_t> sample_end_;   // per area column: the sample after its last
  std::vector<int> half_line_;              // per sampled row: its half-line, from the band's
  std::vector<std::uint64_t> reciprocals_;  // per half-cell: 2^32 / pixels sampled
  std::vector<std::uint64_t> sums_;         // per half-cell: red, green, blue in 21 bits each
  std::array<std::uint8_t, EmulatedAdapter::dac_size> dac_{};
  std::array<std::uint64_t, 256> packed_{};  // colour index -> packed red, green, blue
  bool have_palette_ = false;
};

}  // namespace bbsad
