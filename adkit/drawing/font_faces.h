#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

#include "adkit/drawing/cairo_handles.h"

namespace bbsad {

struct CharSetRelease {
  void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};

struct FontLookup {
  FontFace face;
  std::string family;
  std::unique_ptr<FcCharSet, CharSetRelease> coverage;  // the characters it has glyphs for
  std::string error;                                    // empty when the face was found

  [[nodiscard]] bool covers(char32_t character) const {
    return coverage && FcCharSetHasChar(coverage.get(), character) != FcFalse;
  }
};

// Finds an installed font by its family name through fontconfig. A missing
// family is an error naming the Debian package that brings it, never a
// silent substitute. Outlines are drawn unhinted, for the same pixels on
// every machine.
FontLookup find_font(const std::string& family, const std::string& package);

// Cairo's font options matching the faces above.
void use_unhinted_fonts(cairo_t* context);

}  // namespace bbsad
