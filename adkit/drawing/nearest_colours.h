#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace bbsad {

// Maps every pixel of an opaque 640x480 cairo image to the allowed colour
// index whose colour, as the screen shows it, is nearest; ties go to the
// lower index.
std::vector<std::uint8_t> nearest_allowed_indices(cairo_surface_t* image);

}  // namespace bbsad
