/*
 * Wraps cairo's reference-counted objects in unique_ptr handles whose single deleter picks the
 * matching destroy call by pointer type, and turns the colour table's 6-bit levels into cairo
 * channel values through EmulatedAdapter::expand_level, so drawn colours are measured the way the
 * adapter shows them. The set_ and add_ helpers build a pure red, blue or grey source, or an
 * opaque gradient stop, from one level.
 */
#pragma once

#include <cairo.h>

#include <memory>

#include "platform/emulated/emulated_adapter.h"

namespace bbsad {

// Owning handles for cairo's reference-counted objects.
struct CairoRelease {
  // Each destroy call drops one reference, so a handle owns exactly the reference it was given.
  void operator()(cairo_t* context) const { cairo_destroy(context); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
  void operator()(cairo_path_t* path) const { cairo_path_destroy(path); }
  void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
};

using Surface = std::unique_ptr<cairo_surface_t, CairoRelease>;
using Context = std::unique_ptr<cairo_t, CairoRelease>;
using Gradient = std::unique_ptr<cairo_pattern_t, CairoRelease>;
using Path = std::unique_ptr<cairo_path_t, CairoRelease>;
using FontFace = std::unique_ptr<cairo_font_face_t, CairoRelease>;

// The colour table's 6-bit levels as cairo's 0..1 channel values, expanded
// the way the DAC's levels reach the screen.
constexpr double channel(int level) {
  // The level is narrowed to a byte before expansion, so callers pass 0..63 as plain ints.
  return EmulatedAdapter::expand_level(static_cast<std::uint8_t>(level)) / 255.0;
}

// The other two channels are zero, so the source stays pure red at any level; alpha defaults to
// opaque.
inline void set_red(cairo_t* context, int level, double alpha = 1.0) {
  cairo_set_source_rgba(context, channel(level), 0, 0, alpha);
}

inline void set_blue(cairo_t* context, int level, double alpha = 1.0) {
  cairo_set_source_rgba(context, 0, 0, channel(level), alpha);
}

inline void set_grey(cairo_t* context, int level, double alpha = 1.0) {
  cairo_set_source_rgba(context, channel(level), channel(level), channel(level), alpha);
}

// Stops take no alpha, so gradients built here are opaque.
inline void add_red_stop(cairo_pattern_t* gradient, double offset, int level) {
  cairo_pattern_add_color_stop_rgb(gradient, offset, channel(level), 0, 0);
}

inline void add_blue_stop(cairo_pattern_t* gradient, double offset, int level) {
  cairo_pattern_add_color_stop_rgb(gradient, offset, 0, 0, channel(level));
}

}  // namespace bbsad
