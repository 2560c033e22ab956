#include "platform/files/picture_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace bbsad {
namespace {

constexpr std::size_t max_file_size = 64u << 20;  // far beyond any real 640x480 picture
constexpr png_alloc_size_t max_chunk_size = 4u << 20;

struct Reader {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t position = 0;
  std::string libpng_message;
};

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (count > reader->size - reader->position) {
    png_error(png, "the file ends too early");
  }
  std::memcpy(out, reader->bytes + reader->position, count);
  reader->position += count;
}

void on_error(png_structp png, png_const_charp message) {
  static_cast<Reader*>(png_get_error_ptr(png))->libpng_message = message;
  png_longjmp(png, 1);
}

void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

const char* colour_type_name(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
      return "greyscale";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return "greyscale with alpha";
    case PNG_COLOR_TYPE_RGB:
      return "RGB";
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return "RGBA";
    case PNG_COLOR_TYPE_PALETTE:
      return "indexed";
    default:
      return "of an unknown colour type";
  }
}

std::string at(std::size_t offset) {
  return "x=" + std::to_string(offset % Picture::width) +
         ", y=" + std::to_string(offset / Picture::width);
}

// Rows go straight into the pieces: linear offset k is piece k / 64 KiB.
std::uint8_t* pixel_address(Picture& picture, std::size_t offset) {
  return &picture.pieces[offset / Picture::piece_size][offset % Picture::piece_size];
}

std::string hex(const std::uint8_t* rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return text;
}

// The DAC keeps the top six bits of each 8-bit level.
constexpr std::uint8_t dac_level(png_byte level) {
  return static_cast<std::uint8_t>(level >> 2);
}

// Entries 0..191 must be the fire's ramp, since the fire's heat values are
// shown through them; entries 192..255 are the picture's own colours (black
// where the palette is shorter).
void read_palette(const png_color* palette, int count, ColourTable& colours, std::string& error) {
  constexpr const char* hint =
      ": entries 0 to 191 are the fire's colours (bbsad-make-picture --from converts a picture "
      "with colours of its own)";
  const auto entries = static_cast<std::size_t>(std::max(count, 0));
  if (entries < ColourTable::fire_entries) {
    error =
        "its palette has " + std::to_string(entries) + " entries, but needs the fire's 192" + hint;
    return;
  }
  std::memset(colours.levels, 0, sizeof colours.levels);
  for (std::size_t entry = 0; entry < entries; ++entry) {
    const png_color& c = palette[entry];
    const std::uint8_t given[3] = {c.red, c.green, c.blue};
    std::uint8_t* levels = colours.levels + 3 * entry;
    const std::uint8_t* fire_levels = colour_table.levels + 3 * entry;
    for (std::size_t k = 0; k < 3; ++k) levels[k] = dac_level(given[k]);
    if (entry < ColourTable::fire_entries && !std::equal(levels, levels + 3, fire_levels)) {
      std::uint8_t fire[3];
      for (std::size_t k = 0; k < 3; ++k) {
        fire[k] = static_cast<std::uint8_t>(fire_levels[k] << 2 | fire_levels[k] >> 4);
      }
      error = "palette entry " + std::to_string(entry) + " is " + hex(given) + ", not the fire's " +
              hex(fire) + hint;
      return;
    }
  }
}

// libpng reports errors by longjmp, so this frame holds nothing that needs
// a destructor; the caller turns the outcome into messages.
bool decode_rows(png_structp png, png_infop info, Picture& picture, ColourTable& colours,
                 std::string& error) {
  if (setjmp(png_jmpbuf(png)) != 0) {  // NOLINT(cert-err52-cpp): libpng's error model
    return false;
  }
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colour_type = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour_type, &interlace, nullptr, nullptr);
  if (width != Picture::width || height != Picture::height) {
    error = "is " + std::to_string(width) + "x" + std::to_string(height) + ", not 640x480";
    return true;
  }
  if (colour_type != PNG_COLOR_TYPE_PALETTE || depth != 8) {
    error = std::string("is ") + colour_type_name(colour_type) + " with " + std::to_string(depth) +
            "-bit samples, not an 8-bit indexed (palette) PNG";
    return true;
  }
  png_colorp palette = nullptr;
  int palette_size = 0;
  png_get_PLTE(png, info, &palette, &palette_size);
  read_palette(palette, palette_size, colours, error);
  if (!error.empty()) {
    return true;
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t row = 0; row < Picture::height; ++row) {
      // Rows never straddle a piece except where they do; copy via a buffer.
      std::uint8_t line[Picture::width];
      for (std::size_t x = 0; x < Picture::width; ++x) {
        line[x] = *pixel_address(picture, row * Picture::width + x);
      }
      png_read_row(png, line, nullptr);
      for (std::size_t x = 0; x < Picture::width; ++x) {
        *pixel_address(picture, row * Picture::width + x) = line[x];
      }
    }
  }
  png_read_end(png, nullptr);
  return true;
}

void check_areas(const Picture& picture, const std::string& name, PictureCheck& check) {
  constexpr std::size_t frame_size = Picture::width * Picture::height;
  for (std::size_t offset = Picture::area_end; offset < frame_size; ++offset) {
    const std::uint8_t index =
        picture.pieces[offset / Picture::piece_size][offset % Picture::piece_size];
    if (index != 0) {
      check.error = "pixel at " + at(offset) + " is index " + std::to_string(index) +
                    ", but everything from row 409, column 384 on belongs to the fire and must "
                    "be index 0";
      return;
    }
  }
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

}  // namespace

PictureCheck decode_picture(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                            Picture& picture, ColourTable& colours) {
  PictureCheck check;
  std::memset(&picture, 0, sizeof picture);
  colours = colour_table;
  if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
    check.error = name + ": not a PNG file";
    return check;
  }
  Reader reader{bytes, size, 0, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, on_error, on_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    check.error = name + ": out of memory reading the PNG";
    return check;
  }
  png_set_read_fn(png, &reader, read_bytes);
  // Refuse absurd sizes before libpng allocates anything for them.
  png_set_user_limits(png, 65'536, 65'536);
  png_set_chunk_malloc_max(png, max_chunk_size);
  png_set_check_for_invalid_index(png, 0);  // the indices are the data, whatever the palette
  std::string shape_error;
  const bool decoded = decode_rows(png, info, picture, colours, shape_error);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!decoded) {
    check.error = name + ": damaged PNG (" + reader.libpng_message + ")";
  } else if (!shape_error.empty()) {
    check.error = name + ": " + shape_error;
  } else {
    check_areas(picture, name, check);
    if (!check.ok()) check.error = name + ": " + check.error;
  }
  if (!check.ok()) {
    std::memset(&picture, 0, sizeof picture);
    colours = colour_table;
  }
  return check;
}

PictureCheck read_picture_file(const std::string& path, Picture& picture, ColourTable& colours) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    PictureCheck check;
    check.error = "cannot read " + path + ": " + std::strerror(errno);
    return check;
  }
  std::vector<std::uint8_t> bytes;
  char buffer[65'536];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    if (bytes.size() > max_file_size) {
      PictureCheck check;
      check.error = path + ": too large for a 640x480 picture";
      return check;
    }
  }
  return decode_picture(bytes.data(), bytes.size(), path, picture, colours);
}

}  // namespace bbsad
