/*
 * Snapshots the emulated card's visible memory and palette, and turns it into a SHA-256 hex
 * string, raw index bytes or an indexed PNG, the last also through write_file_atomically.
 */
#include "platform/headless/screen_capture.h"

#include <nettle/sha2.h>

#include "platform/files/atomic_file.h"
#include "platform/files/picture_png.h"

namespace bbsad {

ScreenCapture ScreenCapture::of(const EmulatedAdapter& card) {
  ScreenCapture capture;
  // Copies only the first visible_size bytes of card memory.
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
    // High nibble first, so byte 0x3c becomes "3c".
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
  // PictureIndices reads a fixed extent, so a capture of any other size returns false.
  return capture.indices.size() == EmulatedAdapter::visible_size &&
         encode_picture_png(stream, PictureIndices(capture.indices.data(), PictureIndices::extent),
                            capture.palette);
}

std::string write_indexed_png(const std::string& path, const ScreenCapture& capture) {
  return write_file_atomically(
      path, [&](std::FILE* stream) { return encode_indexed_png(stream, capture); });
}

}  // namespace bbsad
