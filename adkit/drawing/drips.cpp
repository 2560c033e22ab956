#include "adkit/drawing/drips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "adkit/drawing/cairo_handles.h"

namespace bbsad {

namespace {

constexpr std::uint8_t solid = 128;  // coverage that counts as inside a letter
constexpr int lowest_point_reach = 4;
constexpr double min_spacing = 14;
constexpr double keep_chance = 0.8;

// A small fixed generator, so the drips depend on nothing but the seed.
class Xorshift {
 public:
  explicit Xorshift(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9U : seed) {}
  double uniform() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 4294967296.0;
  }
  double between(double low, double high) { return low + (high - low) * uniform(); }

 private:
  std::uint32_t state_;
};

struct Underside {
  int bottom = -1;    // lowest covered row in the column, -1 for none
  int thickness = 0;  // covered rows straight above it
};

std::vector<Underside> undersides(const LetterMask& mask) {
  std::vector<Underside> columns(static_cast<std::size_t>(mask.width));
  for (int x = 0; x < mask.width; ++x) {
    auto& column = columns[static_cast<std::size_t>(x)];
    for (int y = mask.height - 1; y >= 0; --y) {
      const bool inside = mask.coverage[y * mask.stride + x] >= solid;
      if (column.bottom < 0) {
        if (inside) {
          column.bottom = y;
        }
      } else if (inside) {
        ++column.thickness;
      } else {
        break;
      }
    }
  }
  return columns;
}

struct Anchor {
  double x;
  int bottom;
  int flat_width;
};

// Columns no higher than any neighbour within reach: where paint collects.
// A flat stretch of such columns gives one anchor at its middle.
std::vector<Anchor> lowest_points(const std::vector<Underside>& columns) {
  const int width = static_cast<int>(columns.size());
  auto bottom_at = [&](int x) {
    return x < 0 || x >= width ? -1 : columns[static_cast<std::size_t>(x)].bottom;
  };
  auto is_lowest = [&](int x) {
    const auto& column = columns[static_cast<std::size_t>(x)];
    if (column.bottom < 0 || column.thickness < 3) {
      return false;
    }
    for (int k = -lowest_point_reach; k <= lowest_point_reach; ++k) {
      if (bottom_at(x + k) > column.bottom) {
        return false;
      }
    }
    return true;
  };
  std::vector<Anchor> anchors;
  for (int x = 0; x < width;) {
    if (!is_lowest(x)) {
      ++x;
      continue;
    }
    int end = x;
    while (end + 1 < width && is_lowest(end + 1) && bottom_at(end + 1) == bottom_at(x)) {
      ++end;
    }
    // The flat part of the underside: columns within two rows of the lowest.
    int left = x;
    int right = end;
    while (left > 0 && bottom_at(left - 1) >= bottom_at(x) - 2) {
      --left;
    }
    while (right + 1 < width && bottom_at(right + 1) >= bottom_at(x) - 2) {
      ++right;
    }
    anchors.push_back({(x + end + 1) / 2.0, bottom_at(x), right - left + 1});
    x = end + 1;
  }
  return anchors;
}

double drop_radius(const Drip& drip) {
  return std::max(drip.half_width * 1.3, 2.5);
}

constexpr double falling_drop_scale = 0.8;  // of the run's own drop
constexpr double falling_drop_gap = 5;
constexpr double falling_drop_reach = 3.6;  // its height in radii, point to bottom

// How wide the letter's stroke is a few rows above its underside: a thick
// stroke sheds a thick drip.
int stroke_width(const LetterMask& mask, int x, int row) {
  row = std::max(row, 0);
  auto inside = [&](int column) {
    return column >= 0 && column < mask.width && mask.coverage[row * mask.stride + column] >= solid;
  };
  if (!inside(x)) {
    return 0;
  }
  int left = x;
  int right = x;
  while (inside(left - 1)) {
    --left;
  }
  while (inside(right + 1)) {
    ++right;
  }
  return right - left + 1;
}

}  // namespace

std::vector<Drip> plan_drips(const LetterMask& mask, int floor_row, std::uint32_t seed) {
  Xorshift random(seed);
  // Short beads, middling runs and long streams take turns, so every part
  // of the title has some of each.
  static constexpr std::array<int, 8> run_kinds = {1, 2, 0, 1, 2, 1, 0, 2};
  const auto first_kind = static_cast<std::size_t>(random.uniform() * run_kinds.size());
  std::vector<Drip> drips;
  for (const Anchor& anchor : lowest_points(undersides(mask))) {
    const double chance = random.uniform();
    const double size = random.uniform();
    const double drop = random.uniform();
    if (chance > keep_chance) {
      continue;
    }
    const bool crowded = std::any_of(drips.begin(), drips.end(), [&](const Drip& other) {
      return std::abs(other.x - anchor.x) < min_spacing;
    });
    if (crowded) {
      continue;
    }
    Drip drip;
    drip.x = anchor.x;
    drip.top = anchor.bottom + 1.0;
    const int stroke = stroke_width(mask, static_cast<int>(anchor.x), anchor.bottom - 5);
    drip.half_width = std::clamp(std::max(stroke, anchor.flat_width) * 0.3, 2.2, 5.0);
    // The fillet where it leaves the letter must stay within the letter's
    // underside, or its corners would stick out as spikes.
    const int underside = stroke_width(mask, static_cast<int>(anchor.x), anchor.bottom - 1);
    drip.flare = std::clamp(underside / 2.0 - drip.half_width, 0.0, 3.5);
    const double room = floor_row - drip.top - 2.0;
    const int kind = run_kinds[(first_kind + drips.size()) % run_kinds.size()];
    double length = kind == 0 ? 5 + 7 * size : kind == 1 ? 14 + 20 * size : 36 + 26 * size;
    length = std::min(length, room);
    if (length < 4) {
      continue;
    }
    drip.length = length;
    const double fall =
        falling_drop_gap + falling_drop_reach * falling_drop_scale * drop_radius(drip) + 1;
    drip.falling_drop = length > 22 && drop < 0.35 && room - length > fall;
    drips.push_back(drip);
  }
  return drips;
}

namespace {

// A drop falling free: round below, drawn out to a point above.
void add_falling_drop(cairo_t* context, double x, double y, double radius) {
  cairo_move_to(context, x, y - radius * 2.6);
  cairo_curve_to(context, x + radius * 0.2, y - radius * 1.4, x + radius, y - radius * 0.8,
                 x + radius, y);
  cairo_arc(context, x, y, radius, 0, std::numbers::pi);
  cairo_curve_to(context, x - radius, y - radius * 0.8, x - radius * 0.2, y - radius * 1.4, x,
                 y - radius * 2.6);
  cairo_close_path(context);
}

}  // namespace

void add_drip_path(cairo_t* context, const Drip& drip) {
  const double x = drip.x;
  const double top = drip.top;
  const double half = drip.half_width;
  const double radius = std::min(drop_radius(drip), drip.length / 2);
  const double centre = top + drip.length - radius;  // of the round end
  // A bead is just a sag; a longer run thins to a neck above its drop.
  const double neck = drip.length < radius * 3.5 ? half : std::max(half * 0.7, 1.5);
  const double flare = drip.flare;
  const double stem_end = std::max(centre - radius * 1.1, top + 3);
  const double taper = top + (stem_end - top) * 0.45;

  cairo_new_sub_path(context);
  cairo_move_to(context, x - half, top - 6);
  cairo_line_to(context, x - half - flare, top - 1.5);
  cairo_curve_to(context, x - half - flare * 0.2, top - 0.5, x - half, top + 0.5, x - half,
                 top + 2);
  cairo_curve_to(context, x - half, taper, x - neck, stem_end - radius * 0.5, x - neck, stem_end);
  cairo_curve_to(context, x - neck, centre - radius * 0.6, x - radius, centre - radius * 0.6,
                 x - radius, centre);
  cairo_arc_negative(context, x, centre, radius, std::numbers::pi, 0);
  cairo_curve_to(context, x + radius, centre - radius * 0.6, x + neck, centre - radius * 0.6,
                 x + neck, stem_end);
  cairo_curve_to(context, x + neck, stem_end - radius * 0.5, x + half, taper, x + half, top + 2);
  cairo_curve_to(context, x + half, top + 0.5, x + half + flare * 0.2, top - 0.5, x + half + flare,
                 top - 1.5);
  cairo_line_to(context, x + half, top - 6);
  cairo_close_path(context);

  if (drip.falling_drop) {
    const double drop = radius * falling_drop_scale;
    add_falling_drop(context, x, top + drip.length + falling_drop_gap + drop * 2.6, drop);
  }
}

void draw_drip_shine(cairo_t* context, const Drip& drip) {
  const double radius = std::min(drop_radius(drip), drip.length / 2);
  const double centre = drip.top + drip.length - radius;
  cairo_save(context);
  cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
  set_red(context, 63, 0.85);
  if (drip.length > radius * 3.5) {
    cairo_set_line_width(context, std::max(drip.half_width * 0.45, 0.9));
    cairo_move_to(context, drip.x - drip.half_width * 0.45, drip.top + 3);
    cairo_line_to(context, drip.x - drip.half_width * 0.3, centre - radius * 1.4);
    cairo_stroke(context);
  }
  cairo_arc(context, drip.x - radius * 0.4, centre - radius * 0.15, radius * 0.32, 0,
            2 * std::numbers::pi);
  cairo_fill(context);
  cairo_restore(context);
}

}  // namespace bbsad
