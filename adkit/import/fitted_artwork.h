#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bbsad {

enum class Fit : std::uint8_t {
  whole,  // the whole artwork, as large as fits, black around it
  fill,   // the whole area covered, the artwork's overhang cropped
};

// Artwork scaled into the picture's rectangle above the fire (640 x 409),
// keeping its aspect ratio: 8-bit RGB, row after row. Transparent parts are
// laid on black.
struct FittedArtwork {
  std::vector<std::uint8_t> rgb;
  std::string error;  // empty when the artwork was read
};

// What artwork may be, checked from its header before any pixel is
// decoded: an outside file must not make the tool take the machine's
// memory (a PNG of 20000x20000 pixels is a megabyte). An image decoded
// whole may take at most decoded_bytes: a PNG, GIF or BMP 4 bytes a pixel
// (4096x4096 pixels), a progressive JPEG its coefficients, 2 bytes a
// sample, and its pixels. A sequential JPEG, a camera's photo, is decoded
// at a reduced size and limited only by its sides.
struct ArtworkLimits {
  static constexpr std::size_t file_bytes = std::size_t{64} << 20;
  static constexpr int side = 16'384;
  static constexpr double decoded_bytes = 64.0 * 1024 * 1024;
};

// Reads a PNG, JPEG, GIF or BMP (told by its first bytes; any other format
// is refused) within ArtworkLimits, through GdkPixbuf. A JPEG much larger
// than the picture is decoded at a reduced size. Of an animated GIF, the
// first frame.
FittedArtwork fit_artwork(const std::string& path, Fit fit);

// The same from the file's bytes; name labels messages.
FittedArtwork fit_artwork_bytes(const std::uint8_t* bytes, std::size_t size,
                                const std::string& name, Fit fit);

}  // namespace bbsad
