/*
 * Builds PNG files in memory with libpng's writer, using a write callback that appends every chunk
 * of output to a byte vector. A default PngShape describes the file the reader accepts: 640x480,
 * 8-bit indexed, not interlaced, with the show's colours as its palette. Tests change one field to
 * make a file the reader must refuse. The pixel function gives every sample, and encode_png packs
 * samples for depths below 8 bits.
 */
#pragma once

// Small PNG files made in memory for the picture reader's tests.

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "artwork/colour_table.h"

namespace bbsad::testing {

struct PngShape {
  std::uint32_t width = 640;
  std::uint32_t height = 480;
  int colour_type = PNG_COLOR_TYPE_PALETTE;
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<png_color> palette = show_palette();  // for palette images

  // The show's colour table as 8-bit levels, as the tools write it.
  static std::vector<png_color> show_palette() {
    std::vector<png_color> colours(ColourTable::entries);
    const auto expand = [](std::uint8_t level) {
      // Widens a 6-bit level to 8 bits by copying its top two bits into the low two: 63 gives 255
      // and 32 gives 130. The top six bits always give the level back.
      return static_cast<png_byte>(level << 2 | level >> 4);
    };
    for (std::size_t i = 0; i < colours.size(); ++i) {
      colours[i] = {expand(colour_table.red(i)), expand(colour_table.green(i)),
                    expand(colour_table.blue(i))};
    }
    return colours;
  }
};

// pixel(x, y) gives each sample's value (the index, for palette images).
template <class Pixel>
std::vector<std::uint8_t> encode_png(const PngShape& shape, Pixel pixel) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + size);
      },
      nullptr);
  png_set_IHDR(png, info, shape.width, shape.height, shape.bit_depth, shape.colour_type,
               shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (shape.colour_type == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette = shape.palette;
    // A palette may not hold more entries than 2^bit_depth, so a 4-bit file gets at most the first
    // 16 entries.
    palette.resize(std::min(palette.size(), std::size_t{1} << shape.bit_depth));
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_check_for_invalid_index(png, 0);  // a short palette, indices beyond it
  }
  png_write_info(png, info);
  const int channels = shape.colour_type == PNG_COLOR_TYPE_RGB ? 3 : 1;
  // Adam7 gives seven passes, and no interlacing gives one. Each pass is handed every full row,
  // and libpng picks out that pass's pixels.
  const int passes = png_set_interlace_handling(png);
  std::vector<std::uint8_t> row(shape.width * static_cast<std::uint32_t>(channels));
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < shape.height; ++y) {
      for (std::uint32_t x = 0; x < shape.width; ++x) {
        // For RGB, every channel gets the same value, so the file is grey.
        for (int c = 0; c < channels; ++c) row[x * channels + c] = pixel(x, y);
      }
      if (shape.bit_depth < 8) {  // pack the samples high bits first
        const int per_byte = 8 / shape.bit_depth;
        for (std::uint32_t x = 0; x < shape.width; ++x) {
          // For 4-bit samples, per_byte is 2: x=0 goes to the high nibble (shift 4), x=1 to the
          // low one (shift 0), and x=2 starts row[1].
          const int shift = 8 - shape.bit_depth * (1 + static_cast<int>(x) % per_byte);
          const int sample = row[x] & ((1 << shape.bit_depth) - 1);
          // Packing works in place because the target index x / per_byte never exceeds x, and
          // every sample stored there has already been read.
          if (x % per_byte == 0) row[x / per_byte] = 0;
          row[x / per_byte] |= static_cast<std::uint8_t>(sample << shift);
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace bbsad::testing
