#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork/picture.h"
#include "platform/files/picture_checks.h"

namespace bbsad {

// Decodes PNG bytes into picture (its pieces laid out as the screen's
// banks; the bytes past the frame in piece 4 are 0) and colours (the fire's
// ramp and the palette's entries 192..255 as 6-bit levels). name labels
// messages. On an error, the picture is all 0 and colours the show's own.
PictureCheck decode_picture(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                            Picture& picture, ColourTable& colours);

// Reads and decodes a file; file_bytes, when given, keeps the bytes read,
// for a tool that passes on the very file it checked.
PictureCheck read_picture_file(const std::string& path, Picture& picture, ColourTable& colours,
                               std::vector<std::uint8_t>* file_bytes = nullptr);

}  // namespace bbsad
