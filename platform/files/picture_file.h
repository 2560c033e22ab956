#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork/picture.h"

namespace bbsad {

// What reading a picture file found. A file that is not a 640x480 8-bit
// indexed PNG, whose palette's entries 0..191 are not the fire's colours,
// or that has anything but index 0 outside the picture area, is an error;
// pixels that will never show are warnings.
struct PictureCheck {
  std::string error;  // empty when the picture can be used
  std::vector<std::string> warnings;
  [[nodiscard]] bool ok() const { return error.empty(); }
};

// Decodes PNG bytes into picture (its pieces laid out as the screen's
// banks; the bytes past the frame in piece 4 are 0) and colours (the fire's
// ramp and the palette's entries 192..255 as 6-bit levels). name labels
// messages. On an error, the picture is all 0 and colours the show's own.
PictureCheck decode_picture(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                            Picture& picture, ColourTable& colours);

// Reads and decodes a file.
PictureCheck read_picture_file(const std::string& path, Picture& picture, ColourTable& colours);

}  // namespace bbsad
