#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace bbsad {

// One run of paint hanging from the underside of a letter: it leaves the
// letter at (x, top) half_width either side, thins to a neck and ends in a
// round drop; a falling drop may hang below it.
struct Drip {
  double x = 0;
  double top = 0;
  double half_width = 0;
  double flare = 0;  // how much wider it starts, where the letter allows
  double length = 0;
  bool falling_drop = false;
};

// The letters as cairo's A8 coverage, for finding their undersides.
struct LetterMask {
  const std::uint8_t* coverage;
  int stride;
  int width;
  int height;
};

// Picks where paint gathers and runs: the lowest points of the letters'
// undersides, spaced apart, with lengths varying from a bead to a long run;
// nothing reaches below floor_row. The same seed gives the same drips.
std::vector<Drip> plan_drips(const LetterMask& mask, int floor_row, std::uint32_t seed);

// Adds a drip's outline to the current path: a fillet where it leaves the
// letter, a tapering stem and a round end.
void add_drip_path(cairo_t* context, const Drip& drip);

// The wet shine: a streak down the stem and a glint on the drop.
void draw_drip_shine(cairo_t* context, const Drip& drip);

}  // namespace bbsad
