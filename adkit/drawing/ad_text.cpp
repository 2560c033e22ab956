/*
 * Lets one line of the ad be measured and outlined in two fonts: its own cairo face and a Pango
 * fallback. split_by_font cuts the UTF-8 line into runs according to which font covers each
 * character. ad_text_extents and ad_text_path then walk the runs left to right. Own-font runs go
 * straight to cairo, and fallback runs go through a Pango layout that fallback_layout builds at
 * the context's size and options. Both kinds therefore share one baseline and one pen position.
 * Both functions read the font face and matrix already set on the context.
 */
#include "adkit/drawing/ad_text.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace bbsad {
namespace {

// Deleters for the unique_ptrs below, so each Pango or cairo object is released on every return
// path.
struct GObjectRelease {
  void operator()(void* object) const { g_object_unref(object); }
};
struct DescriptionRelease {
  void operator()(PangoFontDescription* description) const {
    pango_font_description_free(description);
  }
};
struct FontOptionsRelease {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

// A Pango layout of a fallback run at the context's font size, with the
// same unhinted outlines and unrounded positions as the own font's runs.
std::unique_ptr<PangoLayout, GObjectRelease> fallback_layout(cairo_t* context,
                                                             const std::string& text) {
  std::unique_ptr<PangoLayout, GObjectRelease> layout(pango_cairo_create_layout(context));
  PangoContext* pango = pango_layout_get_context(layout.get());
  const std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options(
      cairo_font_options_create());
  cairo_get_font_options(context, options.get());
  pango_cairo_context_set_font_options(pango, options.get());
  pango_context_set_round_glyph_positions(pango, FALSE);
  // Makes the layout take up the options just changed on its context.
  pango_layout_context_changed(layout.get());
  cairo_matrix_t font_matrix{};
  cairo_get_font_matrix(context, &font_matrix);
  const std::unique_ptr<PangoFontDescription, DescriptionRelease> font(
      pango_font_description_new());
  pango_font_description_set_family(font.get(), fallback_family);
  // The font matrix's yy is the vertical scale, which is the size set on the context. Pango wants
  // it in its own units, so 20 pixels becomes 20 * PANGO_SCALE.
  pango_font_description_set_absolute_size(font.get(), font_matrix.yy * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  return layout;
}

// One run's extents, as cairo_text_extents gives them for its text.
cairo_text_extents_t run_extents(cairo_t* context, const TextRun& run) {
  cairo_text_extents_t extents{};
  if (!run.fallback) {
    cairo_text_extents(context, run.text.c_str(), &extents);
    return extents;
  }
  const auto layout = fallback_layout(context, run.text);
  PangoRectangle ink{};
  PangoRectangle logical{};
  pango_layout_get_extents(layout.get(), &ink, &logical);
  const double baseline = pango_layout_get_baseline(layout.get());
  extents.x_bearing = ink.x / double{PANGO_SCALE};
  // Pango measures ink from the layout's top and cairo from the baseline, so the baseline is
  // subtracted: ink 2 units below the top with a baseline of 15 gives a y_bearing of -13.
  extents.y_bearing = (ink.y - baseline) / PANGO_SCALE;
  extents.width = ink.width / double{PANGO_SCALE};
  extents.height = ink.height / double{PANGO_SCALE};
  // The advance is the logical width, which is where the next run starts.
  extents.x_advance = logical.width / double{PANGO_SCALE};
  return extents;
}

void append(std::string& text, gunichar character) {
  // Six bytes cover the longest sequence g_unichar_to_utf8 writes.
  char bytes[6];
  text.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(character, bytes)));
}

}  // namespace

AdTextSplit split_by_font(const AdLine& line, const FontLookup& own, const FontLookup& fallback) {
  AdTextSplit split{{line.text, line.source_line, {}}, {}};
  // The parser let only valid UTF-8 through.
  for (const char* p = line.text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    const gunichar character = g_utf8_get_char(p);
    // The own font wins wherever it has the glyph; the fallback is asked only when it does not.
    const bool in_own = own.covers(character);
    if (!in_own && !fallback.covers(character)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
      split.error = std::string("no font of the ad can draw ") + code + " (neither " + own.family +
                    " nor " + fallback.family + " has it)";
      return split;
    }
    auto& runs = split.line.runs;
    // A new run opens whenever the font changes. If the own font lacks ░, "A░B" gives three runs:
    // own "A", fallback "░" and own "B". An empty line gives no runs.
    if (runs.empty() || runs.back().fallback == in_own) runs.push_back({"", !in_own});
    append(runs.back().text, character);
  }
  return split;
}

cairo_text_extents_t ad_text_extents(cairo_t* context, const AdText& text) {
  // A single run yields exactly that run's extents, so a line in the own font alone measures just
  // as cairo would measure it.
  if (text.runs.size() == 1) return run_extents(context, text.runs.front());
  cairo_text_extents_t whole{};
  double pen = 0;
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool inked = false;
  for (const TextRun& run : text.runs) {
    const cairo_text_extents_t part = run_extents(context, run);
    // Runs without ink, such as spaces, only move the pen. The box is the union of the inked runs,
    // each shifted by the pen position where it starts.
    if (part.width > 0 && part.height > 0) {
      const double part_left = pen + part.x_bearing;
      const double part_right = part_left + part.width;
      const double part_bottom = part.y_bearing + part.height;
      left = inked ? std::min(left, part_left) : part_left;
      right = inked ? std::max(right, part_right) : part_right;
      top = inked ? std::min(top, part.y_bearing) : part.y_bearing;
      bottom = inked ? std::max(bottom, part_bottom) : part_bottom;
      inked = true;
    }
    pen += part.x_advance;
  }
  // When no run has ink, the box stays zero and only the advance is set.
  if (inked) {
    whole.x_bearing = left;
    whole.y_bearing = top;
    whole.width = right - left;
    whole.height = bottom - top;
  }
  whole.x_advance = pen;
  return whole;
}

void ad_text_path(cairo_t* context, const AdText& text) {
  for (const TextRun& run : text.runs) {
    if (!run.fallback) {
      cairo_text_path(context, run.text.c_str());  // leaves the point after the run
      continue;
    }
    double x = 0;
    double y = 0;
    cairo_get_current_point(context, &x, &y);
    const auto layout = fallback_layout(context, run.text);
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    // pango_cairo_layout_path draws from the layout's top-left, so the point is raised by the
    // baseline to put the text's baseline on the current y.
    cairo_move_to(context, x, y - pango_layout_get_baseline(layout.get()) / double{PANGO_SCALE});
    pango_cairo_layout_path(context, layout.get());
    // Leaves the point one logical width along the baseline, where the next run continues.
    cairo_move_to(context, x + logical.width / double{PANGO_SCALE}, y);
  }
}

}  // namespace bbsad
