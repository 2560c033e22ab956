/*
 * Fits a line of text to a box by measuring its ink once at size 100 and scaling that result
 * linearly, checks whether the scaled capitals are legible, and applies a fit to a context.
 * fit_text only measures and leaves the context as it found it.
 */
#include "adkit/drawing/text_fit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace bbsad {

TextFit fit_text(cairo_t* context, const AdText& text, const TextBox& box, double max_stretch) {
  constexpr double measuring_size = 100;
  cairo_save(context);
  cairo_identity_matrix(context);
  cairo_set_font_size(context, measuring_size);
  const cairo_text_extents_t ink = ad_text_extents(context, text);
  cairo_text_extents_t capital{};
  cairo_text_extents(context, "H", &capital);
  cairo_restore(context);
  TextFit fit;
  if (ink.width <= 0 || ink.height <= 0) {
    fit.draws_nothing = true;
    return fit;
  }
  // Example: ink 400x50 in a 600x106 box gives scale min(1.5, 2.12) = 1.5 and size 150; stretch is
  // 600 / 600 = 1.
  const double scale = std::min(box.width / ink.width, box.height / ink.height);
  fit.size = measuring_size * scale;
  // Only a fit limited by height stretches: with ink 200x50, scale is 2.12, and 600 / 424 = 1.415
  // is clamped to max_stretch.
  fit.stretch = std::clamp(box.width / (ink.width * scale), 1.0, max_stretch);
  const double across = fit.stretch * scale;
  fit.x = std::round(box.left + (box.width - ink.width * across) / 2 - ink.x_bearing * across);
  // y_bearing is negative, so the ink's top lands on box.top.
  fit.baseline = std::round(box.top - ink.y_bearing * scale);
  fit.ink_top = fit.baseline + ink.y_bearing * scale;
  fit.ink_bottom = fit.ink_top + ink.height * scale;
  fit.cap_height = capital.height * scale;
  return fit;
}

std::string check_legible(const TextFit& fit, const char* element) {
  if (fit.cap_height >= legible_cap_height) return {};
  return std::string("the ") + element + " is too long to read: to fit, its capitals would be " +
         std::to_string(static_cast<int>(std::floor(fit.cap_height))) +
         " pixels tall, and they need " + std::to_string(static_cast<int>(legible_cap_height)) +
         " (shorten it)";
}

void use_fit(cairo_t* context, const TextFit& fit, double dx, double dy) {
  cairo_translate(context, fit.x + dx, fit.baseline + dy);
  cairo_scale(context, fit.stretch, 1);
  cairo_set_font_size(context, fit.size);
}

}  // namespace bbsad
