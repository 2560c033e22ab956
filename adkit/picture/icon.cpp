/*
 * Draws the program's icon from the square of the ad's middle band centred on the picture's width.
 * ground_of flood-fills from the square's edge through black pixels to mark the transparent
 * ground, and draw_icon then box-averages the square down or up to the requested size, counting
 * ground pixels only in the alpha. index_at maps square coordinates to the picture's pieces and is
 * shared by both.
 */
#include "adkit/picture/icon.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "adkit/picture/picture_form.h"
#include "artwork/colour_table.h"
#include "platform/emulated/emulated_adapter.h"

namespace bbsad {
namespace {

// The square's side is the middle band's height, 366 - 196 + 1 = 171 rows, and its left edge is
// (640 - 171) / 2 = 234.
constexpr int side = picture_form::middle_band.rows();
constexpr int top = picture_form::middle_band.top;
constexpr int left = (picture_form::width - side) / 2;
constexpr auto pixels = static_cast<std::size_t>(side) * side;

std::uint8_t index_at(const Picture& picture, int row, int column) {
  const std::size_t offset = static_cast<std::size_t>(top + row) * Picture::width +
                             static_cast<std::size_t>(left + column);
  // The picture is stored as pieces of piece_size bytes, so a row-major offset is split into a
  // piece and a place within it.
  return picture.pieces[offset / Picture::piece_size][offset % Picture::piece_size];
}

bool is_black(const ColourTable& colours, std::uint8_t index) {
  // Black means all three channels are 0, whichever palette index holds it.
  return colours.red(index) == 0 && colours.green(index) == 0 && colours.blue(index) == 0;
}

// The black pixels that the square's edge reaches through black: the
// ground around the emblem.
std::vector<bool> ground_of(const Picture& picture, const ColourTable& colours) {
  std::vector<bool> ground(pixels, false);
  std::vector<std::size_t> pending;
  // A pixel is marked when it is first queued, so each is visited once; pixels outside the square
  // and non-black ones stop the fill.
  auto visit = [&](int row, int column) {
    if (row < 0 || row >= side || column < 0 || column >= side) return;
    const auto at = static_cast<std::size_t>(row) * side + static_cast<std::size_t>(column);
    if (ground[at] || !is_black(colours, index_at(picture, row, column))) return;
    ground[at] = true;
    pending.push_back(at);
  };
  // Every black pixel on the four edges seeds the fill; the corners are visited twice and the
  // second visit is ignored.
  for (int k = 0; k < side; ++k) {
    visit(0, k);
    visit(side - 1, k);
    visit(k, 0);
    visit(k, side - 1);
  }
  // An explicit stack instead of recursion keeps deep fills across the 171x171 square off the call
  // stack. The fill spreads only up, down, left and right, so black touching the ground at a
  // corner alone stays opaque.
  while (!pending.empty()) {
    const std::size_t at = pending.back();
    pending.pop_back();
    const int row = static_cast<int>(at / side);
    const int column = static_cast<int>(at % side);
    visit(row - 1, column);
    visit(row + 1, column);
    visit(row, column - 1);
    visit(row, column + 1);
  }
  return ground;
}

}  // namespace

std::vector<std::uint8_t> draw_icon(const Picture& picture, const ColourTable& colours, int size) {
  const std::vector<bool> ground = ground_of(picture, colours);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) *
                                 4);
  // Each icon pixel averages the block of source pixels it covers; colours
  // are weighted by opacity so the ground's black does not darken the rim.
  for (int y = 0; y < size; ++y) {
    // Source rows [y*171/size, (y+1)*171/size) fall to icon row y; for size 32, row 0 covers rows
    // 0-4 and row 31 covers 165-170. When size exceeds 171 the range would be empty, so it is
    // widened to one row.
    const int row_begin = y * side / size;
    const int row_end = std::max(row_begin + 1, (y + 1) * side / size);
    for (int x = 0; x < size; ++x) {
      const int column_begin = x * side / size;
      const int column_end = std::max(column_begin + 1, (x + 1) * side / size);
      std::array<unsigned, 3> sum{};
      unsigned opaque = 0;
      unsigned count = 0;
      for (int row = row_begin; row < row_end; ++row) {
        for (int column = column_begin; column < column_end; ++column) {
          ++count;
          if (ground[static_cast<std::size_t>(row) * side + static_cast<std::size_t>(column)])
            continue;
          const std::uint8_t index = index_at(picture, row, column);
          sum[0] += EmulatedAdapter::expand_level(colours.red(index));
          sum[1] += EmulatedAdapter::expand_level(colours.green(index));
          sum[2] += EmulatedAdapter::expand_level(colours.blue(index));
          ++opaque;
        }
      }
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                 static_cast<std::size_t>(x)) *
                                4];
      for (std::size_t c = 0; c < 3; ++c) {
        // Colour is the mean over opaque pixels only; a block that is all ground is transparent
        // black.
        out[c] = static_cast<std::uint8_t>(opaque == 0 ? 0 : sum[c] / opaque);
      }
      // Alpha is the opaque share of the block, rounded to nearest: 20 opaque of 25 gives (5100 +
      // 12) / 25 = 204.
      out[3] = static_cast<std::uint8_t>((255 * opaque + count / 2) / count);
    }
  }
  return rgba;
}

}  // namespace bbsad
