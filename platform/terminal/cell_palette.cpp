/*
 * Maps colours to what each terminal kind can show. Nearest-colour tables have 32768 entries, one
 * per key of five bits a channel, and each entry holds the palette index nearest to the key's
 * centre. The ansi kind uses the 16 VGA colours, colour256 uses indices 16 to 255, and truecolor
 * has no table. For ansi, a pair table holds the best cell for every top and bottom colour. It is
 * found by trying each candidate symbol in every foreground and background and scoring the blended
 * halves. showable adjusts cells of any symbol to the same limits. All tables live in
 * function-local statics, built on first use.
 */
#include "platform/terminal/cell_palette.h"

#include <limits>
#include <utility>
#include <vector>

namespace bbsad {

namespace {

constexpr std::array<Rgb, 16> vga = {{
    {0, 0, 0},
    {170, 0, 0},
    {0, 170, 0},
    {170, 85, 0},
    {0, 0, 170},
    {170, 0, 170},
    {0, 170, 170},
    {170, 170, 170},
    {85, 85, 85},
    {255, 85, 85},
    {85, 255, 85},
    {255, 255, 85},
    {85, 85, 255},
    {255, 85, 255},
    {85, 255, 255},
    {255, 255, 255},
}};

// A squared distance with no root, since it is only compared. The largest value, 9 × 255², fits an
// int.
int distance(Rgb a, Rgb b) {
  const int r = a.red - b.red;
  const int g = a.green - b.green;
  const int b2 = a.blue - b.blue;
  // Weighted towards green and red, as the eye is.
  return 3 * r * r + 4 * g * g + 2 * b2 * b2;
}

// The key of the nearest-colour tables (as CellPalette::nearest makes it): five bits
// of each channel.
constexpr int key_bits = 5;
Rgb centre_of(int key) {
  // Five bits shifted up three, plus 4: the middle of the eight levels the key stands for. Bits 31
  // give 252.
  const auto channel = [](int bits) { return static_cast<std::uint8_t>((bits << 3) | 4); };
  return {channel((key >> (2 * key_bits)) & 31), channel((key >> key_bits) & 31),
          channel(key & 31)};
}

template <class Colour>
std::vector<std::uint8_t> nearest_table(int first, int count, Colour colour) {
  // For each key, every colour from first to first+count-1 is scanned. Strict less-than keeps the
  // lowest index on a tie. Entries are absolute indices (16 to 255 for xterm), which fit a byte.
  std::vector<std::uint8_t> table(1U << (3 * key_bits));
  for (int key = 0; key < static_cast<int>(table.size()); ++key) {
    const Rgb rgb = centre_of(key);
    int best = first;
    int best_distance = std::numeric_limits<int>::max();
    for (int i = first; i < first + count; ++i) {
      const int d = distance(rgb, colour(i));
      if (d < best_distance) {
        best_distance = d;
        best = i;
      }
    }
    table[static_cast<std::size_t>(key)] = static_cast<std::uint8_t>(best);
  }
  return table;
}

const std::vector<std::uint8_t>& vga_table() {
  static const auto table =
      nearest_table(0, 16, [](int i) { return vga[static_cast<std::size_t>(i)]; });
  return table;
}

// Terminals differ in their first 16 colours; the cube and the greys are the same in all.
const std::vector<std::uint8_t>& xterm_table() {
  static const auto table = nearest_table(16, 240, xterm_colour);
  return table;
}

// What a symbol shows of its foreground: the share of each half-cell (top, bottom), in
// quarters.
struct Coverage {
  int top, bottom;
};
// Space and any symbol not listed show no foreground: {0, 0}.
Coverage coverage_of(std::uint32_t symbol) {
  switch (symbol) {
    case symbols::full:
      return {4, 4};
    case symbols::upper_half:
      return {4, 0};
    case symbols::lower_half:
      return {0, 4};
    case symbols::left_half:
    case symbols::right_half:
    case symbols::medium_shade:
      return {2, 2};
    case symbols::light_shade:
      return {1, 1};
    case symbols::dark_shade:
      return {3, 3};
    default:
      return {0, 0};
  }
}

Rgb mix(Rgb foreground, Rgb background, int quarters) {
  const auto channel = [quarters](int f, int b) {
    // A mean weighted in quarters, rounded. A light shade (1 quarter) of 255 over 0 gives (255 +
    // 2) / 4 = 64.
    return static_cast<std::uint8_t>((f * quarters + b * (4 - quarters) + 2) / 4);
  };
  return {channel(foreground.red, background.red), channel(foreground.green, background.green),
          channel(foreground.blue, background.blue)};
}

// The best ansi cell for every pair of the 16 colours, with backgrounds 0..7 only, or
// all 16 under iCE colours: half blocks where they can, else the nearest mix.
std::vector<Cell> make_pair_table(bool ice_colours) {
  // The left and right halves are not tried, because their coverage equals the medium shade's. The
  // order settles ties, so earlier symbols win.
  static constexpr std::uint32_t candidates[] = {
      symbols::upper_half,  symbols::lower_half,   symbols::full,      symbols::space,
      symbols::light_shade, symbols::medium_shade, symbols::dark_shade};
  const int backgrounds = ice_colours ? 16 : 8;
  std::vector<Cell> table(256);
  for (int top = 0; top < 16; ++top) {
    for (int bottom = 0; bottom < 16; ++bottom) {
      Cell best;
      int best_error = std::numeric_limits<int>::max();
      for (const std::uint32_t symbol : candidates) {
        const Coverage coverage = coverage_of(symbol);
        for (int fg = 0; fg < 16; ++fg) {
          for (int bg = 0; bg < backgrounds; ++bg) {
            const Rgb f = vga[static_cast<std::size_t>(fg)];
            const Rgb b = vga[static_cast<std::size_t>(bg)];
            // The error is the sum of the distances of the two blended halves from the wanted top
            // and bottom colours.
            const int error =
                distance(mix(f, b, coverage.top), vga[static_cast<std::size_t>(top)]) +
                distance(mix(f, b, coverage.bottom), vga[static_cast<std::size_t>(bottom)]);
            if (error < best_error) {
              best_error = error;
              best = {symbol, static_cast<std::uint32_t>(fg), static_cast<std::uint32_t>(bg)};
            }
          }
        }
      }
      // What a symbol does not show is left at 0, so equal looks are equal cells.
      if (best.foreground == best.background) best.symbol = symbols::space;
      // A space shows only its background, and a full block only its foreground.
      if (best.symbol == symbols::space) best.foreground = 0;
      if (best.symbol == symbols::full) best.background = 0;
      table[cell_index(top, bottom, 16)] = best;
    }
  }
  return table;
}

// The symbol that shows the other part. Together with swapped colours it looks the same: a space
// becomes a full block, and the light shade becomes the dark shade. Symbols not listed give 0.
std::uint32_t opposite(std::uint32_t symbol) {
  switch (symbol) {
    case symbols::upper_half:
      return symbols::lower_half;
    case symbols::lower_half:
      return symbols::upper_half;
    case symbols::left_half:
      return symbols::right_half;
    case symbols::right_half:
      return symbols::left_half;
    case symbols::light_shade:
      return symbols::dark_shade;
    case symbols::dark_shade:
      return symbols::light_shade;
    case symbols::medium_shade:
      return symbols::medium_shade;
    case symbols::full:
      return symbols::space;
    case symbols::space:
      return symbols::full;
    default:
      return 0;
  }
}

}  // namespace

const std::array<Rgb, 16>& vga_colours() {
  return vga;
}

// Indices 16 to 231 are three base-6 digits of the cube. For 196: cube 180 gives levels 5, 0, 0,
// which is {255, 0, 0}.
Rgb xterm_colour(int index) {
  if (index < 16) return vga[static_cast<std::size_t>(index)];
  if (index < 232) {
    static constexpr std::uint8_t levels[] = {0, 95, 135, 175, 215, 255};
    const int cube = index - 16;
    return {levels[cube / 36], levels[(cube / 6) % 6], levels[cube % 6]};
  }
  // Greys run from 232 (8) in steps of 10 to 255 (238).
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

CellPalette::CellPalette(TerminalKind kind, bool ice_colours)
    : kind_(kind), ice_colours_(ice_colours && kind == TerminalKind::ansi) {
  if (kind_ == TerminalKind::ansi) {
    nearest_table_ = vga_table().data();
    static const auto plain = make_pair_table(false);
    static const auto ice = make_pair_table(true);
    pair_table_ = ice_colours_ ? ice.data() : plain.data();
  } else if (kind_ == TerminalKind::colour256) {
    nearest_table_ = xterm_table().data();
  }
}

Cell CellPalette::half_blocks(std::uint32_t top, std::uint32_t bottom) const {
  // Only ansi has a pair table. Other kinds show top as foreground and bottom as background in an
  // upper half block, or a plain space when the two are equal.
  if (pair_table_ != nullptr) return pair_table_[top * 16 + bottom];
  if (top == bottom) return {symbols::space, top, bottom};
  return {symbols::upper_half, top, bottom};
}

Cell CellPalette::showable(Cell cell) const {
  if (kind_ != TerminalKind::ansi) return cell;
  const Coverage coverage = coverage_of(cell.symbol);
  // A symbol that shows no foreground becomes a space that keeps its background.
  if (coverage.top == 0 && coverage.bottom == 0) cell = {symbols::space, 0, cell.background};
  if (cell.symbol == symbols::full) cell.background = 0;
  if (ice_colours_ || cell.background < 8) return cell;
  // Without iCE colours a bright background cannot be shown. A space turns into a full block in
  // that colour.
  if (cell.symbol == symbols::space) return {symbols::full, cell.background, 0};
  // With a dim foreground, swapping the colours and turning the symbol around keeps the look.
  // Every symbol that reaches here has an opposite, since those without coverage became spaces
  // above.
  if (cell.foreground < 8) {
    std::swap(cell.foreground, cell.background);
    cell.symbol = opposite(cell.symbol);
    return cell;
  }
  // Both colours are bright, so the background is dimmed: 12 becomes 4.
  cell.background -= 8;
  return cell;
}

}  // namespace bbsad
