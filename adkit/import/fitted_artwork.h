#pragma once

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

// Reads any image GdkPixbuf can decode (PNG, JPEG, GIF, BMP and more).
FittedArtwork fit_artwork(const std::string& path, Fit fit);

}  // namespace bbsad
