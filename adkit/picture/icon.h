#pragma once

#include <cstdint>
#include <vector>

#include "artwork/colour_table.h"
#include "artwork/picture.h"

namespace bbsad {

// The program's icon, drawn from the ad: the square of the middle band
// around its emblem (the skull between the two text blocks), in the
// picture's colours, scaled to size x size by averaging. The black ground that reaches
// the square's edge is transparent; black inside the emblem (eye sockets,
// the gaps between teeth) stays black. Red, green, blue, alpha bytes, row
// after row.
std::vector<std::uint8_t> draw_icon(const Picture& picture, const ColourTable& colours, int size);

}  // namespace bbsad
