/*
 * Reads a PNG file into memory, decodes it with libpng straight into the picture's 64 KiB pieces,
 * then runs the shared checks. read_picture_file loads the bytes and decode_picture sets libpng to
 * read them through a Reader. decode_rows then reads under setjmp and checks the header and
 * palette before any row. libpng reports errors through on_error, which keeps the message in that
 * same Reader and jumps out. Any error leaves the picture zeroed and colours the show's own.
 */
#include "platform/files/picture_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace bbsad {
namespace {

// Ties the checks' own colour-type numbers to libpng's, so those checks need no png.h.
static_assert(png_greyscale == PNG_COLOR_TYPE_GRAY && png_rgb == PNG_COLOR_TYPE_RGB &&
              png_indexed == PNG_COLOR_TYPE_PALETTE &&
              png_greyscale_alpha == PNG_COLOR_TYPE_GRAY_ALPHA &&
              png_rgba == PNG_COLOR_TYPE_RGB_ALPHA);

constexpr std::size_t max_file_size = 64u << 20;  // far beyond any real 640x480 picture
// Caps what libpng may allocate for any one chunk.
constexpr png_alloc_size_t max_chunk_size = 4u << 20;

struct Reader {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t position = 0;
  std::string libpng_message;
};

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  // Comparing with size minus position cannot overflow, since position never passes size.
  if (count > reader->size - reader->position) {
    png_error(png, "the file ends too early");
  }
  std::memcpy(out, reader->bytes + reader->position, count);
  reader->position += count;
}

void on_error(png_structp png, png_const_charp message) {
  // The message is kept for decode_picture; png_longjmp then returns to the setjmp in decode_rows.
  static_cast<Reader*>(png_get_error_ptr(png))->libpng_message = message;
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors become messages.
void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

// Rows go straight into the pieces: linear offset k is piece k / 64 KiB.
std::uint8_t* pixel_address(Picture& picture, std::size_t offset) {
  return &picture.pieces[offset / Picture::piece_size][offset % Picture::piece_size];
}

// libpng reports errors by longjmp, so this frame holds nothing that needs
// a destructor; the caller turns the outcome into messages.
bool decode_rows(png_structp png, png_infop info, Picture& picture, ColourTable& colours,
                 std::string& error) {
  // Any later libpng error lands here and returns false, which the caller reports as a damaged
  // PNG.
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
  // A wrong shape still returns true: the PNG is sound but unusable, and the caller tells the two
  // cases apart by error.
  error = header_error({width, height, depth, colour_type});
  if (!error.empty()) {
    return true;
  }
  png_colorp palette = nullptr;
  int palette_size = 0;
  png_get_PLTE(png, info, &palette, &palette_size);
  std::uint8_t rgb[3 * ColourTable::entries];
  // A negative count becomes 0 and one past the table is cut off, so rgb is never overrun.
  const auto entries =
      std::min(static_cast<std::size_t>(std::max(palette_size, 0)), ColourTable::entries);
  for (std::size_t entry = 0; entry < entries; ++entry) {
    rgb[3 * entry] = palette[entry].red;
    rgb[3 * entry + 1] = palette[entry].green;
    rgb[3 * entry + 2] = palette[entry].blue;
  }
  error = read_palette(rgb, entries, colours);
  if (!error.empty()) {
    return true;
  }
  // An interlaced PNG gives seven passes, and each pass merges its pixels into the row it is
  // given. That is why each row is first read back out of the pieces.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t row = 0; row < Picture::height; ++row) {
      // Rows never straddle a piece except where they do; copy via a buffer.
      std::uint8_t line[Picture::width];
      for (std::size_t x = 0; x < Picture::width; ++x) {
        // Copying through line also copes with a row that crosses from one piece into the next.
        line[x] = *pixel_address(picture, row * Picture::width + x);
      }
      png_read_row(png, line, nullptr);
      for (std::size_t x = 0; x < Picture::width; ++x) {
        *pixel_address(picture, row * Picture::width + x) = line[x];
      }
    }
  }
  // Reads to the end of the file, so a damaged chunk after the image data still fails as a damaged
  // PNG.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

PictureCheck decode_picture(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                            Picture& picture, ColourTable& colours) {
  PictureCheck check;
  // Cleared first, so the bytes past the frame stay 0.
  std::memset(&picture, 0, sizeof picture);
  colours = colour_table;
  if (!has_png_signature(bytes, size)) {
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
  // Done once, whatever decode_rows returned, since nothing in decode_rows frees the structures.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!decoded) {
    check.error = name + ": damaged PNG (" + reader.libpng_message + ")";
  } else if (!shape_error.empty()) {
    check.error = name + ": " + shape_error;
  } else {
    check_areas(picture, name, check);
  }
  // A partly decoded or rejected picture is not kept.
  if (!check.ok()) {
    std::memset(&picture, 0, sizeof picture);
    colours = colour_table;
  }
  return check;
}

PictureCheck read_picture_file(const std::string& path, Picture& picture, ColourTable& colours,
                               std::vector<std::uint8_t>* file_bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    PictureCheck check;
    check.error = "cannot read " + path + ": " + std::strerror(errno);
    return check;
  }
  std::vector<std::uint8_t> bytes;
  char buffer[65'536];
  // The last, short read fails but still has gcount bytes, so the loop keeps them before it stops.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    // Checked after each block, so no more than one block past the limit is held before giving up.
    if (bytes.size() > max_file_size) {
      PictureCheck check;
      check.error = path + ": too large for a 640x480 picture";
      return check;
    }
  }
  PictureCheck check = decode_picture(bytes.data(), bytes.size(), path, picture, colours);
  // Handed over only after decoding, since decode_picture reads from these bytes.
  if (file_bytes != nullptr) *file_bytes = std::move(bytes);
  return check;
}

}  // namespace bbsad
