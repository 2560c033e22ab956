#include "platform/headless/screen_capture.h"

#include <nettle/sha2.h>
#include <png.h>

#include <csetjmp>

#include "platform/files/atomic_file.h"

namespace bbsad {

ScreenCapture ScreenCapture::of(const EmulatedAdapter& card) {
  ScreenCapture capture;
  capture.indices.assign(card.memory(), card.memory() + EmulatedAdapter::visible_size);
  capture.palette = card.palette_rgb();
  return capture;
}

std::string sha256_hex(const std::vector<std::uint8_t>& bytes) {
  sha256_ctx context{};
  sha256_init(&context);
  sha256_update(&context, bytes.size(), bytes.data());
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += hex[byte >> 4];
    text += hex[byte & 0x0F];
  }
  return text;
}

bool encode_raw(std::FILE* stream, const ScreenCapture& capture) {
  return std::fwrite(capture.indices.data(), 1, capture.indices.size(), stream) ==
         capture.indices.size();
}

bool encode_indexed_png(std::FILE* stream, const ScreenCapture& capture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {  // NOLINT: libpng reports errors so
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, stream);
  png_set_IHDR(png, info, EmulatedAdapter::width, EmulatedAdapter::height, 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = {capture.palette[3 * i], capture.palette[3 * i + 1], capture.palette[3 * i + 2]};
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (std::size_t row = 0; row < EmulatedAdapter::height; ++row) {
    png_write_row(png, capture.indices.data() + row * EmulatedAdapter::width);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string write_indexed_png(const std::string& path, const ScreenCapture& capture) {
  return write_file_atomically(
      path, [&](std::FILE* stream) { return encode_indexed_png(stream, capture); });
}

}  // namespace bbsad
