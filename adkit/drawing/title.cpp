#include "adkit/drawing/title.h"

#include <algorithm>
#include <cmath>

#include "adkit/drawing/cairo_handles.h"
#include "adkit/drawing/drips.h"
#include "adkit/drawing/text_fit.h"
#include "adkit/picture/picture_form.h"

namespace bbsad {

namespace {

// The letters fill this box; the rows below it are for the drips.
constexpr TextBox letters_box{20, picture_form::title_band.top + 4, picture_form::width - 40, 106};
// Blackletter is narrow: a short title may be drawn up to a little wider.
constexpr double max_stretch = 1.2;

// The same title always drips the same way; another title drips anew.
std::uint32_t seed_of(const std::string& text) {
  std::uint32_t hash = 2166136261U;
  for (const char c : text) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
  }
  return hash;
}

std::vector<Drip> drips_under(const Path& letters, std::uint32_t seed) {
  Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, picture_form::width,
                                          picture_form::title_band.bottom + 1));
  Context context(cairo_create(mask.get()));
  cairo_append_path(context.get(), letters.get());
  cairo_fill(context.get());
  cairo_surface_flush(mask.get());
  const LetterMask letter_mask{
      cairo_image_surface_get_data(mask.get()), cairo_image_surface_get_stride(mask.get()),
      cairo_image_surface_get_width(mask.get()), cairo_image_surface_get_height(mask.get())};
  return plan_drips(letter_mask, picture_form::title_band.bottom, seed);
}

// Dark red at the letters' feet and the drips' ends, bright at their tops.
Gradient paint_for(double ink_top, double ink_bottom) {
  const double bottom = picture_form::title_band.bottom;
  Gradient paint(cairo_pattern_create_linear(0, ink_top, 0, bottom));
  const double feet = (ink_bottom - ink_top) / (bottom - ink_top);
  add_red_stop(paint.get(), 0, 63);
  add_red_stop(paint.get(), feet * 0.45, 59);
  add_red_stop(paint.get(), feet, 45);
  add_red_stop(paint.get(), 1, 28);
  return paint;
}

}  // namespace

std::string draw_title(cairo_t* context, cairo_font_face_t* face, const AdText& text, int dx,
                       int dy) {
  cairo_save(context);
  cairo_set_font_face(context, face);
  const TextFit fit = fit_text(context, text, letters_box, max_stretch);
  if (fit.draws_nothing) {
    cairo_restore(context);
    return "the title \"" + text.text + "\" draws nothing in the title font";
  }
  if (std::string error = check_legible(fit, "title"); !error.empty()) {
    cairo_restore(context);
    return error;
  }
  use_fit(context, fit, dx, dy);
  cairo_move_to(context, 0, 0);
  ad_text_path(context, text);
  cairo_identity_matrix(context);  // the letters' path from here on is in pixels
  const Path letters(cairo_copy_path(context));
  const std::vector<Drip> drips = drips_under(letters, seed_of(text.text));

  // Letters and drips are filled one after the other, as their outlines
  // may wind opposite ways where they meet.
  const auto fill_shape = [&](double dx_shape, double dy_shape) {
    cairo_save(context);
    cairo_translate(context, dx_shape, dy_shape);
    cairo_new_path(context);
    cairo_append_path(context, letters.get());
    cairo_fill(context);
    for (const Drip& drip : drips) {
      add_drip_path(context, drip);
    }
    cairo_fill(context);
    cairo_restore(context);
  };
  cairo_rectangle(context, 0, picture_form::title_band.top, picture_form::width,
                  picture_form::title_band.rows());
  cairo_clip(context);
  cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);

  // A dark red shadow down and to the right gives the letters depth.
  set_red(context, 13);
  fill_shape(2, 3);
  const Gradient paint = paint_for(fit.ink_top + dy, fit.ink_bottom + dy);
  cairo_set_source(context, paint.get());
  fill_shape(0, 0);

  // Bevel inside the letters: light along the upper left edges, dark along
  // the lower right ones; each is the shape less itself moved a little.
  for (const auto& [offset, level] : {std::pair{1.4, 63}, std::pair{-1.4, 27}}) {
    cairo_push_group(context);
    set_red(context, level);
    fill_shape(0, 0);
    cairo_set_operator(context, CAIRO_OPERATOR_DEST_OUT);
    fill_shape(offset, offset);
    cairo_pop_group_to_source(context);
    cairo_paint_with_alpha(context, 0.8);
  }

  for (const Drip& drip : drips) {
    draw_drip_shine(context, drip);
  }
  cairo_restore(context);
  return {};
}

}  // namespace bbsad
