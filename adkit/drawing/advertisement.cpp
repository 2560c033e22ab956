/*
 * Draws the whole ad picture and maps it to allowed colour indices. draw_advertisement looks up
 * its three fonts, splits every line with split_lines, then draws five elements in turn, each
 * alone on a transparent layer. For each element, draw_clear_of_hidden_pixels tries its nudges
 * from cheapest to dearest until the layer leaves every never-shown pixel untouched. Each layer is
 * painted over a black picture, later elements over earlier ones. The picture then goes through
 * nearest_allowed_indices, and any hidden pixel that is not index 0 is set to 0 with a warning.
 * Nudges become notes, and the first error ends the drawing.
 */
#include "adkit/drawing/advertisement.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "adkit/drawing/ad_text.h"
#include "adkit/drawing/cairo_handles.h"
#include "adkit/drawing/font_faces.h"
#include "adkit/drawing/nearest_colours.h"
#include "adkit/drawing/skull.h"
#include "adkit/drawing/text_blocks.h"
#include "adkit/drawing/title.h"
#include "adkit/picture/picture_form.h"

namespace bbsad {

namespace {

constexpr double emblem_centre = picture_form::width / 2.0;
constexpr BlockArea left_area{8, 250, "[left]"};
constexpr BlockArea right_area{390, 632, "[right]"};

// How far an element is moved from its place, in pixels.
struct Nudge {
  int dx = 0;
  int dy = 0;
};

// Draws one element at a nudge from its place; returns an error or empty.
using DrawElement = std::function<std::string(cairo_t*, Nudge)>;

// How far an element may be moved to keep clear of the never-shown pixels.
struct NudgeRange {
  int across = 0;  // either way
  int up = 0;
  int down = 0;
};

// Every nudge in range, the smallest moves first; a move up or down costs
// more than one sideways, as the rows are tighter than the columns.
std::vector<Nudge> nudges_within(const NudgeRange& range) {
  std::vector<Nudge> nudges;
  for (int dy = -range.up; dy <= range.down; ++dy) {
    for (int dx = -range.across; dx <= range.across; ++dx) {
      nudges.push_back({dx, dy});
    }
  }
  const auto cost = [](const Nudge& n) { return std::abs(n.dx) + 3 * std::abs(n.dy); };
  std::stable_sort(nudges.begin(), nudges.end(),
                   [&](const Nudge& a, const Nudge& b) { return cost(a) < cost(b); });
  return nudges;
}

struct Layer {
  Surface surface;
  std::string error;
  Nudge nudge;
};

// Each attempt draws on a fresh transparent surface, so nothing from an earlier nudge remains.
Layer draw_layer(const DrawElement& draw, Nudge nudge) {
  Surface surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture_form::width, picture_form::height));
  Context context(cairo_create(surface.get()));
  use_unhinted_fonts(context.get());
  std::string error = draw(context.get(), nudge);
  // Flushing makes cairo finish its drawing before the pixel data is read directly.
  cairo_surface_flush(surface.get());
  return {std::move(surface), std::move(error), nudge};
}

// Any nonzero pixel counts, even a faint antialiased edge. Offsets are row-major in picture widths
// and are turned into rows through the stride, which may be wider than four bytes per pixel.
bool covers_hidden_pixel(cairo_surface_t* layer) {
  const unsigned char* data = cairo_image_surface_get_data(layer);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(layer));
  const auto width = static_cast<std::size_t>(picture_form::width);
  return std::ranges::any_of(picture_form::hidden_offsets(), [&](std::size_t offset) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + offset / width * stride);
    return row[offset % width] != 0;
  });
}

// The element at the smallest nudge that leaves the never-shown pixels
// alone, or in its place if none does.
Layer draw_clear_of_hidden_pixels(const DrawElement& draw, const NudgeRange& range) {
  // A drawing error ends the search at once and is returned with its layer.
  for (const Nudge nudge : nudges_within(range)) {
    Layer layer = draw_layer(draw, nudge);
    if (!layer.error.empty() || !covers_hidden_pixel(layer.surface.get())) {
      return layer;
    }
  }
  // When every nudge touches a hidden pixel, the element stays in place, and the final pass over
  // the indices blacks out those pixels.
  return draw_layer(draw, {});
}

// Names a nudge for the notes, so {-2, 1} becomes "2 pixels left and 1 pixel down". {0, 0} gives
// an empty string.
std::string describe(Nudge nudge) {
  std::string text;
  const auto add = [&](int pixels, const char* direction) {
    if (pixels == 0) {
      return;
    }
    if (!text.empty()) {
      text += " and ";
    }
    text += std::to_string(std::abs(pixels)) + (std::abs(pixels) == 1 ? " pixel " : " pixels ");
    text += direction;
  };
  add(nudge.dx, nudge.dx < 0 ? "left" : "right");
  add(nudge.dy, nudge.dy < 0 ? "up" : "down");
  return text;
}

// The ad's lines split between their element's font and the fallback.
struct AdTexts {
  AdText title;
  std::vector<AdText> left;
  std::vector<AdText> right;
  AdText banner;
  std::string error;
};

AdTexts split_lines(const AdDescription& ad, const std::string& source_name,
                    const FontLookup& blackletter, const FontLookup& terminal,
                    const FontLookup& fallback) {
  AdTexts texts;
  // After the first error the remaining lines are skipped and their AdText stays empty. The error
  // gets the source and line prefix that split_by_font's message lacks.
  const auto split = [&](const AdLine& line, const FontLookup& own, AdText& into) {
    if (!texts.error.empty()) return;
    AdTextSplit result = split_by_font(line, own, fallback);
    if (!result.error.empty()) {
      texts.error = source_name + ":" + std::to_string(line.source_line) + ": " + result.error;
    }
    into = std::move(result.line);
  };
  split(ad.title, blackletter, texts.title);
  // Both side blocks use the terminal font, and each AdText is filled in place by index.
  for (const auto& [lines, into] : {std::pair{&ad.left, &texts.left}, {&ad.right, &texts.right}}) {
    into->resize(lines->size());
    for (std::size_t i = 0; i < lines->size(); ++i) split((*lines)[i], terminal, (*into)[i]);
  }
  split(ad.banner, blackletter, texts.banner);
  return texts;
}

}  // namespace

Advertisement draw_advertisement(const AdDescription& ad, const std::string& source_name) {
  Advertisement result;
  const FontLookup blackletter = find_font("Blankenburg_UNZ1A", "fonts-blankenburg");
  const FontLookup terminal = find_font("Terminus (TTF)", "fonts-terminus");
  const FontLookup fallback = find_font(fallback_family, fallback_package);
  // A missing font is reported before any text is split.
  for (const FontLookup* lookup : {&blackletter, &terminal, &fallback}) {
    if (!lookup->error.empty()) {
      result.error = lookup->error;
      return result;
    }
  }
  const AdTexts texts = split_lines(ad, source_name, blackletter, terminal, fallback);
  if (!texts.error.empty()) {
    result.error = texts.error;
    return result;
  }
  // The title's and the banner's own errors are about their one line.
  const auto at_line = [&](const AdText& line, const std::string& error) {
    return error.empty() ? error
                         : source_name + ":" + std::to_string(line.source_line) + ": " + error;
  };
  // Elements are drawn in this order. Each range bounds its element's nudges as across, up and
  // down, and an empty range keeps the element in place.
  const struct {
    const char* name;
    DrawElement draw;
    NudgeRange range;
  } elements[] = {
      {"title",
       [&](cairo_t* c, Nudge n) {
         return at_line(texts.title,
                        draw_title(c, blackletter.face.get(), texts.title, n.dx, n.dy));
       },
       {24, 3, 8}},
      {"emblem",
       [&](cairo_t* c, Nudge) {
         const auto& band = picture_form::middle_band;
         // The emblem ignores the nudge. It is centred on the picture's width and spans the middle
         // band, less 2 pixels at top and bottom.
         draw_skull(c, emblem_centre, band.top + 2, band.bottom - 2);
         return std::string{};
       },
       {}},
      {"left block",
       [&](cairo_t* c, Nudge n) {
         // Side blocks move only up or down, and they prefix their own lines' errors with
         // source_name.
         return draw_side_block(c, terminal.face.get(), texts.left, left_area, n.dy, source_name);
       },
       {0, 6, 6}},
      {"right block",
       [&](cairo_t* c, Nudge n) {
         return draw_side_block(c, terminal.face.get(), texts.right, right_area, n.dy, source_name);
       },
       {0, 6, 6}},
      {"banner",
       [&](cairo_t* c, Nudge) {
         return at_line(texts.banner, draw_banner(c, blackletter.face.get(), texts.banner));
       },
       {}},
  };

  Surface picture(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture_form::width, picture_form::height));
  Context context(cairo_create(picture.get()));
  cairo_set_source_rgb(context.get(), 0, 0, 0);
  cairo_paint(context.get());
  for (const auto& element : elements) {
    const Layer layer = draw_clear_of_hidden_pixels(element.draw, element.range);
    if (!layer.error.empty()) {
      result.error = layer.error;
      return result;
    }
    if (layer.nudge.dx != 0 || layer.nudge.dy != 0) {
      result.notes.push_back(std::string("the ") + element.name + " is moved " +
                             describe(layer.nudge) + " to keep clear of pixels that never show");
    }
    cairo_set_source_surface(context.get(), layer.surface.get(), 0, 0);
    // The default operator paints each layer over what is already there, so later elements cover
    // earlier ones.
    cairo_paint(context.get());
  }

  // One index per pixel in row-major order, so a hidden offset indexes it directly and gives x and
  // y by modulo and division.
  result.indices = nearest_allowed_indices(picture.get());
  for (const std::size_t offset : picture_form::hidden_offsets()) {
    std::uint8_t& pixel = result.indices[offset];
    // Index 0 is what the warning calls black. A hidden pixel with any other index is reported
    // with its position and reset to 0.
    if (pixel == 0) {
      continue;
    }
    const std::size_t width = picture_form::width;
    result.warnings.push_back("the pixel at x " + std::to_string(offset % width) + ", y " +
                              std::to_string(offset / width) +
                              " would never show; it is left black");
    pixel = 0;
  }
  return result;
}

}  // namespace bbsad
