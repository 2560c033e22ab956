#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork/colour_table.h"
#include "artwork/picture.h"

namespace bbsad {

// What checking a picture file found. A file that is not a 640x480 8-bit
// indexed PNG, whose palette's entries 0..191 are not the fire's colours,
// or that has anything but index 0 outside the picture area, is an error;
// pixels that will never show are warnings.
struct PictureCheck {
  std::string error;  // empty when the picture can be used
  std::vector<std::string> warnings;
  [[nodiscard]] bool ok() const { return error.empty(); }
};

// A PNG's header, in PNG's own numbers for the colour type.
struct PngHeader {
  std::uint32_t width;
  std::uint32_t height;
  int depth;
  int colour_type;
};
inline constexpr int png_greyscale = 0;
inline constexpr int png_rgb = 2;
inline constexpr int png_indexed = 3;
inline constexpr int png_greyscale_alpha = 4;
inline constexpr int png_rgba = 6;

// These checks need no PNG library: the files' reader uses them with
// libpng, the web page with the decoder it has.

bool has_png_signature(const std::uint8_t* bytes, std::size_t size);

// Why a picture of this shape cannot be the show's ("is 320x200, not
// 640x480"), or empty.
std::string header_error(const PngHeader& header);

// Takes the palette (red, green, blue bytes for each entry) into colours:
// entries 0..191 must be the fire's ramp, since the fire's heat values are
// shown through them; entries 192..255 are the picture's own colours (black
// where the palette is shorter). Returns why it cannot, or empty.
std::string read_palette(const std::uint8_t* rgb, std::size_t entries, ColourTable& colours);

// Everything from row 409, column 384 on must be index 0; the pixels the
// placement never writes give warnings. Messages name the file.
void check_areas(const Picture& picture, const std::string& name, PictureCheck& check);

// All the checks of a picture decoded in one go: its header, its palette
// (entries x 3 bytes) and its 640x480 indices, row after row. On an error,
// the picture is all 0 and colours the show's own.
PictureCheck check_decoded_picture(const std::string& name, const PngHeader& header,
                                   const std::uint8_t* palette, std::size_t entries,
                                   const std::uint8_t* indices, Picture& picture,
                                   ColourTable& colours);

}  // namespace bbsad
