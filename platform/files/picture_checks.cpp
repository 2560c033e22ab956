/*
 * Checks a decoded PNG against what the show needs, using no PNG library: its shape and colour
 * type, its palette, and which pixels are allowed or will show. check_decoded_picture runs them in
 * order (header, then palette, then areas) and stops at the first error. Between the palette and
 * area checks it copies the row-major indices into the picture's 64 KiB pieces. Palette levels are
 * cut to six bits before they are compared with the fire's table.
 */
#include "platform/files/picture_checks.h"

#include <algorithm>
#include <cstring>

namespace bbsad {
namespace {

const char* colour_type_name(int colour_type) {
  switch (colour_type) {
    case png_greyscale:
      return "greyscale";
    case png_greyscale_alpha:
      return "greyscale with alpha";
    case png_rgb:
      return "RGB";
    case png_rgba:
      return "RGBA";
    case png_indexed:
      return "indexed";
    default:
      return "of an unknown colour type";
  }
}

// Splits a linear offset, y times width plus x, back into its column and row.
std::string at(std::size_t offset) {
  return "x=" + std::to_string(offset % Picture::width) +
         ", y=" + std::to_string(offset / Picture::width);
}

// As #RRGGBB; by hand, since printf would add 10 KB to the web page's module.
std::string hex(const std::uint8_t* rgb) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (std::size_t k = 0; k < 3; ++k) {
    // High nibble first, then low: level 0x3C gives "3C".
    text += digits[rgb[k] >> 4];
    text += digits[rgb[k] & 0xF];
  }
  return text;
}

// The DAC keeps the top six bits of each 8-bit level.
constexpr std::uint8_t dac_level(std::uint8_t level) {
  // 0xFF gives 63, as do 0xFC to 0xFE, so the two low bits never matter in comparisons.
  return static_cast<std::uint8_t>(level >> 2);
}

}  // namespace

bool has_png_signature(const std::uint8_t* bytes, std::size_t size) {
  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // bytes is read only once size covers all eight signature bytes.
  return size >= sizeof signature && std::equal(signature, signature + sizeof signature, bytes);
}

std::string header_error(const PngHeader& header) {
  // The size is checked before the colour type, so a wrong size is the error reported even when
  // both are wrong.
  if (header.width != Picture::width || header.height != Picture::height) {
    return "is " + std::to_string(header.width) + "x" + std::to_string(header.height) +
           ", not 640x480";
  }
  if (header.colour_type != png_indexed || header.depth != 8) {
    return std::string("is ") + colour_type_name(header.colour_type) + " with " +
           std::to_string(header.depth) + "-bit samples, not an 8-bit indexed (palette) PNG";
  }
  return {};
}

std::string read_palette(const std::uint8_t* rgb, std::size_t entries, ColourTable& colours) {
  constexpr const char* hint =
      ": entries 0 to 191 are the fire's colours (bbsad-make-picture --from converts a picture "
      "with colours of its own)";
  if (entries < ColourTable::fire_entries) {
    return "its palette has " + std::to_string(entries) + " entries, but needs the fire's 192" +
           hint;
  }
  // Entries the palette does not give stay black, level 0.
  std::memset(colours.levels, 0, sizeof colours.levels);
  // Entries past the table's size are ignored; rgb must hold three bytes for each entry that is
  // read.
  for (std::size_t entry = 0; entry < std::min(entries, ColourTable::entries); ++entry) {
    const std::uint8_t* given = rgb + 3 * entry;
    std::uint8_t* levels = colours.levels + 3 * entry;
    const std::uint8_t* fire_levels = colour_table.levels + 3 * entry;
    for (std::size_t k = 0; k < 3; ++k) levels[k] = dac_level(given[k]);
    // Only the fire's entries are compared; the rest are the picture's own colours.
    if (entry < ColourTable::fire_entries && !std::equal(levels, levels + 3, fire_levels)) {
      std::uint8_t fire[3];
      for (std::size_t k = 0; k < 3; ++k) {
        // Turns the 6-bit level back into 8 bits for the message by repeating its top bits: 63
        // gives 255, and 32 gives 128 plus 2, which is 130.
        fire[k] = static_cast<std::uint8_t>(fire_levels[k] << 2 | fire_levels[k] >> 4);
      }
      return "palette entry " + std::to_string(entry) + " is " + hex(given) + ", not the fire's " +
             hex(fire) + hint;
    }
  }
  return {};
}

void check_areas(const Picture& picture, const std::string& name, PictureCheck& check) {
  constexpr std::size_t frame_size = Picture::width * Picture::height;
  // Only the first non-zero pixel past area_end is reported, as the single error.
  for (std::size_t offset = Picture::area_end; offset < frame_size; ++offset) {
    const std::uint8_t index =
        picture.pieces[offset / Picture::piece_size][offset % Picture::piece_size];
    if (index != 0) {
      check.error = name + ": pixel at " + at(offset) + " is index " + std::to_string(index) +
                    ", but everything from row 409, column 384 on belongs to the fire and must "
                    "be index 0";
      return;
    }
  }
  // Every piece but the last is scanned from piece_pixels to its end, and each non-zero byte there
  // gives a warning of its own.
  for (std::size_t piece = 0; piece + 1 < Picture::piece_count; ++piece) {
    for (std::size_t byte = Picture::piece_pixels; byte < Picture::piece_size; ++byte) {
      if (picture.pieces[piece][byte] != 0) {
        check.warnings.push_back(name + ": warning: pixel at " +
                                 at(piece * Picture::piece_size + byte) + " is index " +
                                 std::to_string(picture.pieces[piece][byte]) +
                                 " but will not show: the last four bytes of each 64 KiB bank "
                                 "are never written");
      }
    }
  }
}

PictureCheck check_decoded_picture(const std::string& name, const PngHeader& header,
                                   const std::uint8_t* palette, std::size_t entries,
                                   const std::uint8_t* indices, Picture& picture,
                                   ColourTable& colours) {
  PictureCheck check;
  // Cleared first, so every error path below leaves zeros and the show's colours.
  std::memset(&picture, 0, sizeof picture);
  colours = colour_table;
  check.error = header_error(header);
  if (check.ok()) check.error = read_palette(palette, entries, colours);
  if (!check.ok()) {
    check.error = name + ": " + check.error;
    // read_palette may have filled part of colours before it failed, so colours is reset.
    colours = colour_table;
    return check;
  }
  // The pieces are the screen's banks: linear offset k is piece k / 64 KiB.
  constexpr std::size_t frame_size = Picture::width * Picture::height;
  for (std::size_t offset = 0; offset < frame_size; offset += Picture::piece_size) {
    // The last piece takes only what is left of the frame: 307200 bytes less 4 × 65536 is 45056.
    const std::size_t count = std::min(Picture::piece_size, frame_size - offset);
    std::memcpy(picture.pieces[offset / Picture::piece_size], indices + offset, count);
  }
  check_areas(picture, name, check);
  // An area error throws away the copied indices too.
  if (!check.ok()) {
    std::memset(&picture, 0, sizeof picture);
    colours = colour_table;
  }
  return check;
}

}  // namespace bbsad
