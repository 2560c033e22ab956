#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "adkit/description/ad_description.h"
#include "adkit/drawing/font_faces.h"

namespace bbsad {

// A piece of a line in one font: the element's own, or the fallback font
// for the characters the own font lacks (the BBS scene's shade, block and
// box characters, a smiley, Greek or Cyrillic in the blackletter title).
struct TextRun {
  std::string text;
  bool fallback = false;
};

// A line of the ad split into runs, with where it came from.
struct AdText {
  std::string text;
  int source_line = 0;
  std::vector<TextRun> runs;
};

struct AdTextSplit {
  AdText line;
  std::string error;  // "no font of the ad can draw U+...", empty on success
};

// Splits a line between its own font and the fallback, character by
// character: the own font wherever it has the glyph.
AdTextSplit split_by_font(const AdLine& line, const FontLookup& own, const FontLookup& fallback);

// The fallback font: DejaVu Sans Mono. It covers WGL4, and so every
// character of the PC's code page 437 (shades, blocks, box drawing,
// smileys), and Greek and Cyrillic; its shades are real dot patterns that
// stay patterns at title size (Terminus, the side blocks' font, has the
// characters too, but its shades turn into nested frames when enlarged).
inline constexpr const char* fallback_family = "DejaVu Sans Mono";
inline constexpr const char* fallback_package = "fonts-dejavu-core";

// cairo_text_extents and cairo_text_path for a split line: runs of the own
// font go through cairo in the context's font face, exactly as a line of
// that font alone; runs of the fallback are laid out by Pango (HarfBuzz
// shapes them) at the same size and transformation, one after the other.
cairo_text_extents_t ad_text_extents(cairo_t* context, const AdText& text);
void ad_text_path(cairo_t* context, const AdText& text);

}  // namespace bbsad
