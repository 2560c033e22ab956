#pragma once

#include <cairo.h>

#include <string>

#include "adkit/drawing/ad_text.h"

namespace bbsad {

// Draws the title in red letters as large as fit across the top, with paint
// running from their undersides, all within the title's rows; dx and dy
// nudge it from its place. Returns an error text, or empty.
std::string draw_title(cairo_t* context, cairo_font_face_t* face, const AdText& text, int dx,
                       int dy);

}  // namespace bbsad
