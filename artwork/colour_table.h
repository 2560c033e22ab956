#pragma once

#include <cstddef>
#include <cstdint>

namespace bbsad {

// 256 entries of red, green, blue, each a 6-bit DAC level (0..63). Entries
// 0..191 are the fire's ramp (heat values are colour indices), 192..239 the
// picture's colours and 240..255 black. A picture of one's own brings its
// own colours for entries 192..255; the fire's ramp is the same for all.
struct ColourTable {
  static constexpr std::size_t entries = 256;
  static constexpr std::size_t size = entries * 3;
  static constexpr std::size_t fire_entries = 192;
  static constexpr std::size_t picture_entries = entries - fire_entries;
  std::uint8_t levels[size];

  constexpr bool operator==(const ColourTable&) const = default;

  [[nodiscard]] constexpr std::uint8_t red(std::size_t index) const { return levels[3 * index]; }
  [[nodiscard]] constexpr std::uint8_t green(std::size_t index) const {
    return levels[3 * index + 1];
  }
  [[nodiscard]] constexpr std::uint8_t blue(std::size_t index) const {
    return levels[3 * index + 2];
  }
};

namespace colour_table_detail {

struct Rgb {
  std::uint8_t red, green, blue;
};

// The picture's colours, entries 192..239, as the artist chose them.
constexpr Rgb picture_colours[48] = {
    {56, 0, 0}, {60, 0, 0}, {13, 0, 0},   {15, 0, 0},   {27, 0, 0},   {28, 0, 0},   {29, 0, 0},
    {30, 0, 0}, {31, 0, 0}, {41, 0, 0},   {42, 0, 0},   {43, 0, 0},   {44, 0, 0},   {45, 0, 0},
    {46, 0, 0}, {47, 0, 0}, {54, 0, 0},   {55, 0, 0},   {57, 0, 0},   {58, 0, 0},   {59, 0, 0},
    {61, 0, 0}, {62, 0, 0}, {63, 0, 0},   {0, 0, 46},   {0, 0, 63},   {1, 1, 1},    {49, 0, 0},
    {0, 0, 57}, {0, 0, 52}, {0, 0, 40},   {0, 0, 34},   {0, 0, 29},   {0, 0, 23},   {0, 0, 17},
    {0, 0, 11}, {0, 0, 6},  {18, 18, 18}, {9, 9, 9},    {37, 0, 0},   {25, 0, 0},   {18, 0, 0},
    {12, 0, 0}, {6, 0, 0},  {0, 0, 0},    {22, 22, 22}, {38, 38, 38}, {52, 52, 52},
};

// The fire ramp: black, red in steps of 8 up to 56 then 60, through orange
// to yellow, towards white at 60, and full white from 40 on.
constexpr Rgb fire_colour(unsigned i) {
  if (i == 0) return {0, 0, 0};
  if (i <= 7) return {static_cast<std::uint8_t>(8 * i), 0, 0};
  if (i == 8) return {60, 0, 0};
  if (i <= 23) return {60, static_cast<std::uint8_t>(4 * (i - 8)), 0};
  if (i == 24) return {60, 60, 0};
  if (i <= 39) return {60, 60, static_cast<std::uint8_t>(4 * (i - 24))};
  return {63, 63, 63};
}

constexpr Rgb entry(unsigned i) {
  if (i < 192) return fire_colour(i);
  if (i < 240) return picture_colours[i - 192];
  return {0, 0, 0};
}

constexpr ColourTable make() {
  ColourTable table{};
  for (std::size_t i = 0; i < ColourTable::entries; ++i) {
    const Rgb rgb = entry(static_cast<unsigned>(i));
    table.levels[3 * i] = rgb.red;
    table.levels[3 * i + 1] = rgb.green;
    table.levels[3 * i + 2] = rgb.blue;
  }
  return table;
}

}  // namespace colour_table_detail

inline constexpr ColourTable colour_table = colour_table_detail::make();

}  // namespace bbsad
