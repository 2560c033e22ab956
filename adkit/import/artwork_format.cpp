#include "adkit/import/artwork_format.h"

#include <algorithm>
#include <cstring>

namespace bbsad {
namespace {

bool starts_with(const std::uint8_t* bytes, std::size_t size, const char* magic,
                 std::size_t length) {
  return size >= length && std::memcmp(bytes, magic, length) == 0;
}

// Past a run of GIF data sub-blocks (a length byte, that many bytes, until
// a length of 0); 0 when they run past the end.
std::size_t skip_sub_blocks(const std::uint8_t* bytes, std::size_t size, std::size_t at) {
  while (at < size) {
    const std::size_t length = bytes[at];
    ++at;
    if (length == 0) return at;
    at += length;
  }
  return 0;
}

// The size of the colour table that a GIF flags byte announces.
std::size_t colour_table_bytes(std::uint8_t flags) {
  return (flags & 0x80U) != 0 ? std::size_t{3} << ((flags & 0x07U) + 1U) : 0;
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

std::string bmp_header_problem(const std::uint8_t* bytes, std::size_t size) {
  constexpr std::size_t file_header = 14;
  if (size < file_header + 4) return "its BMP header is cut short";
  const auto little_endian = [&](std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8U |
           std::uint32_t{bytes[at + 2]} << 16U | std::uint32_t{bytes[at + 3]} << 24U;
  };
  const std::uint32_t pixels_start = little_endian(10);
  const std::uint32_t info_header = little_endian(file_header);
  if (info_header > size - file_header) return "its BMP header is longer than the file";
  if (pixels_start > size) {
    return "its BMP header puts the pixels at byte " + std::to_string(pixels_start) +
           ", past the file's end";
  }
  return {};
}

GifFrames gif_frames(const std::uint8_t* bytes, std::size_t size) {
  GifFrames frames;
  constexpr std::size_t screen_descriptor_end = 13;  // header 6, logical screen 7
  if (size < screen_descriptor_end) return frames;
  std::size_t at = screen_descriptor_end + colour_table_bytes(bytes[10]);
  while (at > 0 && at < size) {
    if (bytes[at] == 0x21) {  // an extension: its label, then sub-blocks
      at = at + 2 <= size ? skip_sub_blocks(bytes, size, at + 2) : 0;
    } else if (bytes[at] == 0x2C) {  // an image: descriptor, colour table, code size, data
      constexpr std::size_t descriptor = 10;
      if (at + descriptor > size) return frames;
      const auto word = [&](std::size_t offset) {
        return bytes[at + offset] | bytes[at + offset + 1] << 8;
      };
      // Where the frame ends on the screen, which is at least its size.
      frames.widest = std::max(frames.widest, word(1) + word(5));
      frames.tallest = std::max(frames.tallest, word(3) + word(7));
      at += descriptor + colour_table_bytes(bytes[at + 9]);
      at = at + 1 <= size ? skip_sub_blocks(bytes, size, at + 1) : 0;
    } else if (bytes[at] == 0x3B) {  // the trailer
      return frames;
    } else {  // a stray byte, which the loader skips too
      ++at;
    }
  }
  return frames;
}

}  // namespace bbsad
