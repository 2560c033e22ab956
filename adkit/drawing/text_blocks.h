#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "adkit/drawing/ad_text.h"

namespace bbsad {

// The columns a side block may use.
struct BlockArea {
  double left;
  double right;
  const char* name;  // "[left]" or "[right]", for messages
};

// Draws the lines centred in their area and, as a whole, in the emblem's
// rows, nudged down by dy. A line wider than its area is an error naming
// source_name and the line; otherwise returns empty.
std::string draw_side_block(cairo_t* context, cairo_font_face_t* face,
                            const std::vector<AdText>& lines, const BlockArea& area, int dy,
                            const std::string& source_name);

// Draws the banner as large as fits in its rows, centred. Returns an error
// text, or empty.
std::string draw_banner(cairo_t* context, cairo_font_face_t* face, const AdText& banner);

}  // namespace bbsad
