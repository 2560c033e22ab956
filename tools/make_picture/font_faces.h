#pragma once

#include <string>

#include "tools/make_picture/cairo_handles.h"

namespace bbsad {

struct FontLookup {
  FontFace face;
  std::string error;  // empty when the face was found
};

// Finds an installed font by its family name through fontconfig. A missing
// family is an error naming the Debian package that brings it, never a
// silent substitute. Outlines are drawn unhinted, for the same pixels on
// every machine.
FontLookup find_font(const std::string& family, const std::string& package);

// Cairo's font options matching the faces above.
void use_unhinted_fonts(cairo_t* context);

}  // namespace bbsad
