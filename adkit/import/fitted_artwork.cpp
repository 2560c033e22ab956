#include "adkit/import/fitted_artwork.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "adkit/picture/picture_form.h"

namespace bbsad {
namespace {

struct Unref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
  void operator()(GError* error) const { g_error_free(error); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

}  // namespace

FittedArtwork fit_artwork(const std::string& path, Fit fit) {
  FittedArtwork fitted;
  GError* raw_error = nullptr;
  const Pixbuf loaded(gdk_pixbuf_new_from_file(path.c_str(), &raw_error));
  const std::unique_ptr<GError, Unref> error(raw_error);
  if (!loaded) {
    fitted.error = "cannot read " + path + ": " + (error ? error->message : "unknown error");
    return fitted;
  }
  // A camera's JPEG may be stored on its side with a note to turn it.
  const Pixbuf art(gdk_pixbuf_apply_embedded_orientation(loaded.get()));
  constexpr int width = picture_form::width;
  constexpr int height = picture_form::artwork_height;
  const double art_width = gdk_pixbuf_get_width(art.get());
  const double art_height = gdk_pixbuf_get_height(art.get());
  const double scale = fit == Fit::whole ? std::min(width / art_width, height / art_height)
                                         : std::max(width / art_width, height / art_height);
  const int scaled_width = std::max(1, static_cast<int>(std::lround(art_width * scale)));
  const int scaled_height = std::max(1, static_cast<int>(std::lround(art_height * scale)));
  const int left = (width - scaled_width) / 2;  // negative when cropped
  const int top = (height - scaled_height) / 2;
  const int x0 = std::max(0, left);
  const int y0 = std::max(0, top);
  const int x1 = std::min(width, left + scaled_width);
  const int y1 = std::min(height, top + scaled_height);

  const Pixbuf area(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  if (!area) {
    fitted.error = "out of memory fitting " + path;
    return fitted;
  }
  gdk_pixbuf_fill(area.get(), 0x000000FFU);  // opaque black
  // HYPER filters every source pixel into the result: a large photo shrinks
  // without the moire that skipping pixels gives.
  gdk_pixbuf_composite(art.get(), area.get(), x0, y0, x1 - x0, y1 - y0, left, top,
                       scaled_width / art_width, scaled_height / art_height, GDK_INTERP_HYPER, 255);
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(area.get()));
  const guchar* pixels = gdk_pixbuf_read_pixels(area.get());
  fitted.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    std::memcpy(&fitted.rgb[y * width * 3], pixels + y * stride, std::size_t{width} * 3);
  }
  return fitted;
}

}  // namespace bbsad
