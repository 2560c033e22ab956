#pragma once

#include <cairo.h>

namespace bbsad {

// Draws the emblem: a blue skull, lit from the upper left, with grey teeth
// and glints, centred on centre_x between the rows top and bottom.
void draw_skull(cairo_t* context, double centre_x, double top, double bottom);

}  // namespace bbsad
