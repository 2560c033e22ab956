#pragma once

#include <cairo.h>

#include <string>

#include "adkit/drawing/ad_text.h"

namespace bbsad {

// A box in pixels for a line of text to fill.
struct TextBox {
  double left, top, width, height;
};

// How to draw a line of text so that its ink fills a box: as large as
// fits, centred across, the top of its ink at the box's top, and when the
// height is what limits it, drawn up to max_stretch times wider.
struct TextFit {
  double x = 0;  // where the baseline starts, in whole pixels
  double baseline = 0;
  double size = 0;  // font size before the stretch
  double stretch = 1;
  double ink_top = 0;  // rows of the ink as fitted
  double ink_bottom = 0;
  double cap_height = 0;  // how tall a capital H of the own font is drawn
  bool draws_nothing = false;
};

// Fits text in the context's current font face (and the fallback's).
TextFit fit_text(cairo_t* context, const AdText& text, const TextBox& box, double max_stretch);

// Capitals shorter than this are too small to read on the screen.
inline constexpr double legible_cap_height = 12;

// Empty when the fit's capitals are tall enough to read; otherwise says so
// of the element ("title", "banner").
std::string check_legible(const TextFit& fit, const char* element);

// Sets the context's font size and matrix so that text drawn from the
// origin lands where the fit says, nudged by dx and dy pixels.
void use_fit(cairo_t* context, const TextFit& fit, double dx = 0, double dy = 0);

}  // namespace bbsad
