#pragma once

#include <string>

#include "artwork/colour_table.h"
#include "artwork/picture.h"

namespace bbsad {

// The icon drawn from the picture (draw_icon) as a size x size PNG with
// transparency, written whole or not at all. Returns an error naming the
// file, or empty.
std::string write_icon_png(const std::string& path, const Picture& picture,
                           const ColourTable& colours, int size);

}  // namespace bbsad
