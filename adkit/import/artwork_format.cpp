#include "adkit/import/artwork_format.h"

#include <algorithm>
#include <cstring>

namespace bbsad {
namespace {

bool starts_with(const std::uint8_t* bytes, std::size_t size, const char* magic,
                 std::size_t length) {
  return size >= length && std::memcmp(bytes, magic, length) == 0;
}

}  // namespace

ArtworkFormat artwork_format_of(const std::uint8_t* bytes, std::size_t size) {
  if (starts_with(bytes, size, "\x89PNG\r\n\x1A\n", 8)) return ArtworkFormat::png;
  if (starts_with(bytes, size, "\xFF\xD8\xFF", 3)) return ArtworkFormat::jpeg;
  if (starts_with(bytes, size, "GIF87a", 6) || starts_with(bytes, size, "GIF89a", 6)) {
    return ArtworkFormat::gif;
  }
  if (starts_with(bytes, size, "BM", 2)) return ArtworkFormat::bmp;
  return ArtworkFormat::unknown;
}

const char* loader_name(ArtworkFormat format) {
  switch (format) {
    case ArtworkFormat::png:
      return "png";
    case ArtworkFormat::jpeg:
      return "jpeg";
    case ArtworkFormat::gif:
      return "gif";
    case ArtworkFormat::bmp:
      return "bmp";
    case ArtworkFormat::unknown:
      break;
  }
  return nullptr;
}

JpegFrame jpeg_frame(const std::uint8_t* bytes, std::size_t size) {
  JpegFrame frame;
  std::size_t at = 2;  // past the start of image
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return frame;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length follows
      at += 2;
      continue;
    }
    const std::size_t length = std::size_t{bytes[at + 2]} << 8U | bytes[at + 3];
    const bool start_of_frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (start_of_frame) {
      if (length < 8 || at + 2 + length > size) return frame;
      frame.found = true;
      frame.progressive = (marker & 0x03U) == 0x02;  // C2, C6, CA, CE
      frame.height = bytes[at + 5] << 8 | bytes[at + 6];
      frame.width = bytes[at + 7] << 8 | bytes[at + 8];
      // Each component's sampling, relative to the densest one's.
      const std::size_t components = bytes[at + 9];
      if (length < 8 + 3 * components) return frame;
      unsigned widest = 1;
      unsigned tallest = 1;
      unsigned samples = 0;
      for (std::size_t k = 0; k < components; ++k) {
        const unsigned sampling = bytes[at + 11 + 3 * k];
        widest = std::max(widest, sampling >> 4U);
        tallest = std::max(tallest, sampling & 0x0FU);
        samples += (sampling >> 4U) * (sampling & 0x0FU);
      }
      frame.samples_per_pixel = static_cast<double>(samples) / (widest * tallest);
      return frame;
    }
    if (marker == 0xDA || marker == 0xD9 || length < 2) return frame;  // scan or end: no frame
    at += 2 + length;
  }
  return frame;
}

}  // namespace bbsad
