/*
 * Looks up a family through fontconfig, turns any substitute whose family name differs (case
 * ignored) into an error, and wraps the match as a cairo FreeType face with hinting off and
 * greyscale antialiasing on. The match's charset is copied into the result so callers can ask
 * which characters the face has. use_unhinted_fonts sets the same choices on a context so face and
 * context agree. Failure never throws: it returns a null face with a message.
 */
#include "adkit/drawing/font_faces.h"

#include <cairo-ft.h>
#include <strings.h>

namespace bbsad {

namespace {

struct PatternRelease {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternHandle = std::unique_ptr<FcPattern, PatternRelease>;

const FcChar8* fc_text(const std::string& text) {
  return reinterpret_cast<const FcChar8*>(text.c_str());
}

}  // namespace

FontLookup find_font(const std::string& family, const std::string& package) {
  FcPatternHandle wanted(FcPatternCreate());
  FcPatternAddString(wanted.get(), FC_FAMILY, fc_text(family));
  // Config and default substitution fill in the pattern, as FcFontMatch expects, before matching.
  FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  FcPatternHandle found(FcFontMatch(nullptr, wanted.get(), &result));
  FcChar8* found_family = nullptr;
  // FcFontMatch returns its closest font even for a missing family, so only this name check turns
  // such a fallback into an error.
  if (!found || FcPatternGetString(found.get(), FC_FAMILY, 0, &found_family) != FcResultMatch ||
      strcasecmp(reinterpret_cast<const char*>(found_family), family.c_str()) != 0) {
    return {nullptr, family, nullptr,
            "the font \"" + family + "\" is not installed (Debian package " + package + ")"};
  }
  FcCharSet* coverage = nullptr;
  // The charset belongs to found, which is destroyed on return, so it is copied below before being
  // kept.
  FcPatternGetCharSet(found.get(), FC_CHARSET, 0, &coverage);
  // Deleting first matters: adding appends to a property's values and readers take the first,
  // which would still be the matched font's own setting.
  FcPatternDel(found.get(), FC_HINTING);
  FcPatternDel(found.get(), FC_HINT_STYLE);
  FcPatternDel(found.get(), FC_ANTIALIAS);
  FcPatternDel(found.get(), FC_EMBEDDED_BITMAP);
  FcPatternAddBool(found.get(), FC_HINTING, FcFalse);
  FcPatternAddInteger(found.get(), FC_HINT_STYLE, FC_HINT_NONE);
  FcPatternAddBool(found.get(), FC_ANTIALIAS, FcTrue);
  FcPatternAddBool(found.get(), FC_EMBEDDED_BITMAP, FcFalse);
  FontFace face(cairo_ft_font_face_create_for_pattern(found.get()));
  // Cairo reports failure through the face's status rather than a null pointer.
  if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS) {
    return {nullptr, family, nullptr, "cairo cannot use the font \"" + family + "\""};
  }
  return {std::move(face),
          family,
          std::unique_ptr<FcCharSet, CharSetRelease>(coverage != nullptr ? FcCharSetCopy(coverage)
                                                                         : nullptr),
          {}};
}

void use_unhinted_fonts(cairo_t* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  // The context keeps its own copy of the options, so they can be destroyed right after.
  cairo_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

}  // namespace bbsad
