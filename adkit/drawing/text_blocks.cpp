/*
 * Draws the two kinds of red lettering: side blocks, whose lines are set at one fixed size,
 * centred in a column and, as a block, in the middle band; and a banner that fit_text scales to
 * fill the banner band. Both functions save the context, set the given face, clip to their band
 * and pass each line to paint_lettering, which fills a shadow and then a gradient. When a line
 * cannot fit or be read, they return an error text in place of drawing, restoring the context
 * first so the caller's state is left as it was.
 */
#include "adkit/drawing/text_blocks.h"

#include <algorithm>
#include <cmath>

#include "adkit/drawing/cairo_handles.h"
#include "adkit/drawing/text_fit.h"
#include "adkit/picture/picture_form.h"

namespace bbsad {

namespace {

// The block font is a pixel font: at its design size every stem lands on
// whole pixels, so the lines stay crisp.
constexpr double block_font_size = 16;
// Each line of a block takes this many rows, so a block of n lines is 20n rows tall.
constexpr double block_line_height = 20;

// Red lettering, bright at the top of each line and darker at its foot,
// over a dark red shadow. bold draws each line twice a pixel apart.
void paint_lettering(cairo_t* context, const AdText& text, double x, double baseline, double ascent,
                     double descent, double shadow, bool bold) {
  // A count of copies: when bold, the path holds the text twice, at x and x + 1, and the winding
  // fill merges the overlap into one thicker shape.
  const double widths = bold ? 2 : 1;
  cairo_save(context);
  // Pass 0 fills the shadow, moved down and right by shadow pixels; pass 1 fills the lettering
  // over it at the given place.
  for (int pass = 0; pass < 2; ++pass) {
    const double offset = pass == 0 ? shadow : 0;
    cairo_new_path(context);
    for (int k = 0; k < widths; ++k) {
      cairo_move_to(context, x + offset + k, baseline + offset);
      ad_text_path(context, text);
    }
    if (pass == 0) {
      set_red(context, 13);
    } else {
      // The gradient runs from the top of the ascent to the foot of the descent, measured from the
      // baseline in the context's current coordinates.
      Gradient paint(cairo_pattern_create_linear(0, baseline - ascent, 0, baseline + descent));
      add_red_stop(paint.get(), 0, 63);
      add_red_stop(paint.get(), 0.5, 57);
      add_red_stop(paint.get(), 1, 41);
      cairo_set_source(context, paint.get());
    }
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
    cairo_fill(context);
  }
  cairo_restore(context);
}

}  // namespace

std::string draw_side_block(cairo_t* context, cairo_font_face_t* face,
                            const std::vector<AdText>& lines, const BlockArea& area, int dy,
                            const std::string& source_name) {
  cairo_save(context);
  cairo_set_font_face(context, face);
  cairo_set_font_size(context, block_font_size);
  cairo_font_extents_t font{};
  cairo_font_extents(context, &font);
  const auto& band = picture_form::middle_band;
  cairo_rectangle(context, 0, band.top, picture_form::width, band.rows());
  cairo_clip(context);
  const double height = block_line_height * static_cast<double>(lines.size());
  // Example: three lines take 60 rows; in a band 100 rows tall starting at row 200, top =
  // floor(200 + 20) + dy = 220 + dy.
  const double top = std::floor(band.top + (band.rows() - height) / 2) + dy;
  const double room = area.right - area.left;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const AdText& line = lines[i];
    // An empty line is not measured or drawn, but it still keeps its row, because i counts it.
    if (line.text.empty()) {
      continue;
    }
    const cairo_text_extents_t extents = ad_text_extents(context, line);
    const double width = extents.x_advance + 1;  // the bold pass adds a pixel
    if (width > room) {
      // Restoring before the early return keeps save and restore paired; the message is
      // "name:line: ...".
      cairo_restore(context);
      return source_name + ":" + std::to_string(line.source_line) + ": this " + area.name +
             " line is " + std::to_string(static_cast<int>(std::ceil(width))) +
             " pixels wide; the block holds " + std::to_string(static_cast<int>(room));
    }
    // Rounded so that the pixel font's stems land on whole pixels.
    const double x = std::round(area.left + (room - width) / 2);
    // Centres the font's ascent plus descent within the line's 20 rows, rounded to a whole row.
    const double baseline =
        top + block_line_height * static_cast<double>(i) +
        std::round((block_line_height - (font.ascent + font.descent)) / 2 + font.ascent);
    paint_lettering(context, line, x, baseline, font.ascent, font.descent, 1, true);
  }
  cairo_restore(context);
  return {};
}

std::string draw_banner(cairo_t* context, cairo_font_face_t* face, const AdText& banner) {
  const auto& band = picture_form::banner_band;
  constexpr double margin = 12;
  constexpr double max_stretch = 1.3;
  // A row is left below the letters for their shadow.
  constexpr TextBox box{margin, band.top, picture_form::width - 2 * margin, band.rows() - 2};
  cairo_save(context);
  cairo_set_font_face(context, face);
  const TextFit fit = fit_text(context, banner, box, max_stretch);
  if (fit.draws_nothing) {
    cairo_restore(context);
    return "the banner \"" + banner.text + "\" draws nothing in the banner font";
  }
  if (std::string error = check_legible(fit, "banner"); !error.empty()) {
    cairo_restore(context);
    return error;
  }
  cairo_rectangle(context, 0, band.top, picture_form::width, band.rows());
  cairo_clip(context);
  // After use_fit the origin sits at the fitted baseline's start and x is stretched, so the
  // lettering is drawn from (0, 0) with its ascent and descent in rows.
  use_fit(context, fit);
  paint_lettering(context, banner, 0, 0, fit.baseline - fit.ink_top, fit.ink_bottom - fit.baseline,
                  1, false);
  cairo_restore(context);
  return {};
}

}  // namespace bbsad
