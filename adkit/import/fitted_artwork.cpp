#include "adkit/import/fitted_artwork.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "adkit/import/artwork_format.h"
#include "adkit/picture/picture_form.h"

namespace bbsad {
namespace {

struct Unref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
  void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
  void operator()(GError* error) const { g_error_free(error); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;
using Error = std::unique_ptr<GError, Unref>;

// A JPEG is decoded straight to a size at which its shorter side is this
// many pixels (libjpeg scales as it decodes, by 1/2, 1/4 or 1/8): twice the
// picture's width, so that the final scaling still filters every pixel.
constexpr int jpeg_decoded_side = 2 * picture_form::width;

struct Decoding {
  ArtworkFormat format = ArtworkFormat::unknown;
  double bytes_per_pixel = 4;  // decoded whole; 0 for a JPEG that libjpeg scales
  std::string name;
  int width = 0;  // as the file announces it, before a pixel is decoded
  int height = 0;
  std::string refusal;
};

std::string megapixels(std::int64_t pixels) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(pixels) / 1e6);
  return text;
}

std::string megabytes(double mebibytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", mebibytes);
  return text;
}

std::string size_refusal(const Decoding& decoding, int width, int height, const char* is = " is ") {
  const std::string size =
      decoding.name + is + std::to_string(width) + "x" + std::to_string(height) + " pixels";
  if (width > ArtworkLimits::side || height > ArtworkLimits::side) {
    return size + ": artwork may be at most " + std::to_string(ArtworkLimits::side) +
           " pixels a side; scale it down first";
  }
  const double bytes = static_cast<double>(width) * height * decoding.bytes_per_pixel;
  if (bytes > ArtworkLimits::decoded_bytes) {
    constexpr double mebibyte = 1024.0 * 1024.0;
    return size + " (" + megapixels(std::int64_t{width} * height) +
           " megapixels), which would take " + megabytes(bytes / mebibyte) +
           " MiB to decode; artwork may take at most " +
           megabytes(ArtworkLimits::decoded_bytes / mebibyte) +
           " MiB (4096x4096 pixels of PNG, GIF or BMP; a sequential JPEG, decoded at a reduced "
           "size, may be larger); scale it down first";
  }
  return {};
}

// GdkPixbuf announces the size from the file's header, before it decodes
// (or allocates) a pixel; a size of 0 asked for here stops the loader.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto& decoding = *static_cast<Decoding*>(data);
  decoding.width = width;
  decoding.height = height;
  decoding.refusal = size_refusal(decoding, width, height);
  if (!decoding.refusal.empty()) {
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  const int shorter = std::min(width, height);
  if (decoding.bytes_per_pixel == 0 && shorter > jpeg_decoded_side) {
    const double scale = static_cast<double>(jpeg_decoded_side) / shorter;
    gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(std::lround(width * scale))),
                               std::max(1, static_cast<int>(std::lround(height * scale))));
  }
}

// The artwork decoded by the loader for its format alone, or an error.
Pixbuf decode(const std::uint8_t* bytes, std::size_t size, Decoding& decoding, std::string& error) {
  const char* loader_type = loader_name(decoding.format);
  GError* raw_error = nullptr;
  const std::unique_ptr<GdkPixbufLoader, Unref> loader(
      gdk_pixbuf_loader_new_with_type(loader_type, &raw_error));
  Error made_error(raw_error);
  if (!loader) {
    error = "cannot read " + decoding.name + ": GdkPixbuf has no " + loader_type + " loader (" +
            (made_error ? made_error->message : "unknown error") + ")";
    return nullptr;
  }
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &decoding);
  constexpr std::size_t chunk = std::size_t{64} * 1024;
  bool written = true;
  raw_error = nullptr;
  for (std::size_t at = 0; at < size && written && decoding.refusal.empty(); at += chunk) {
    written = gdk_pixbuf_loader_write(loader.get(), bytes + at, std::min(chunk, size - at),
                                      &raw_error) != FALSE;
  }
  Error write_error(raw_error);
  raw_error = nullptr;
  const bool closed =
      gdk_pixbuf_loader_close(loader.get(), written ? &raw_error : nullptr) != FALSE;
  Error close_error(raw_error);
  if (!decoding.refusal.empty()) {
    error = decoding.refusal;
    return nullptr;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!written || !closed || pixbuf == nullptr) {
    const GError* reason = write_error ? write_error.get() : close_error.get();
    error = "cannot read " + decoding.name + ": " +
            (reason != nullptr ? reason->message : "the image has no pixels");
    return nullptr;
  }
  // A loader that never announced the size has decoded it: still held to
  // the limits.
  if (decoding.width == 0) {
    error = size_refusal(decoding, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
    if (!error.empty()) return nullptr;
  }
  return Pixbuf(GDK_PIXBUF(g_object_ref(pixbuf)));
}

bool read_artwork_file(const std::string& path, std::vector<std::uint8_t>& bytes,
                       std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
  const auto too_large = [&] {
    error = path + " is larger than " + std::to_string(ArtworkLimits::file_bytes >> 20U) +
            " MiB: artwork may be at most that";
    return false;
  };
  // A file says its size before a byte of it is read; a pipe is read up to
  // the limit.
  struct stat status {};
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
    if (static_cast<std::uintmax_t>(status.st_size) > ArtworkLimits::file_bytes) return too_large();
    bytes.reserve(static_cast<std::size_t>(status.st_size));
  }
  std::uint8_t buffer[64 * 1024];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    if (bytes.size() + got > ArtworkLimits::file_bytes) return too_large();
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  if (std::ferror(file) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

FittedArtwork fit_artwork(const std::string& path, Fit fit) {
  std::vector<std::uint8_t> bytes;
  FittedArtwork fitted;
  if (!read_artwork_file(path, bytes, fitted.error)) return fitted;
  return fit_artwork_bytes(bytes.data(), bytes.size(), path, fit);
}

FittedArtwork fit_artwork_bytes(const std::uint8_t* bytes, std::size_t size,
                                const std::string& name, Fit fit) {
  FittedArtwork fitted;
  Decoding decoding;
  decoding.name = name;
  decoding.format = artwork_format_of(bytes, size);
  if (decoding.format == ArtworkFormat::unknown) {
    fitted.error = "cannot read " + name +
                   ": it is not a PNG, JPEG, GIF or BMP image (its first bytes are none of theirs)";
    return fitted;
  }
  if (decoding.format == ArtworkFormat::jpeg) {
    // A progressive JPEG keeps its coefficients (2 bytes a sample) and
    // its pixels; a sequential one is scaled as it is decoded.
    const JpegFrame frame = jpeg_frame(bytes, size);
    if (frame.found)
      decoding.bytes_per_pixel = frame.progressive ? 2 * frame.samples_per_pixel + 3 : 0;
  }
  if (decoding.format == ArtworkFormat::bmp) {
    if (const std::string problem = bmp_header_problem(bytes, size); !problem.empty()) {
      fitted.error = "cannot read " + name + ": " + problem;
      return fitted;
    }
  }
  if (decoding.format == ArtworkFormat::gif) {
    // Its frames held to the limits, as if the widest were the tallest.
    const GifFrames frames = gif_frames(bytes, size);
    fitted.error = size_refusal(decoding, frames.widest, frames.tallest, " has frames of up to ");
    if (!fitted.error.empty()) return fitted;
  }
  const Pixbuf loaded = decode(bytes, size, decoding, fitted.error);
  if (!loaded) return fitted;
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
    fitted.error = "out of memory fitting " + name;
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
