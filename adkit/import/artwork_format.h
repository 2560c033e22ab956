#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bbsad {

// The artwork formats the kit reads, told by the file's first bytes, never
// by its name: GdkPixbuf has loaders for many more (SVG, TIFF, ICO, ...),
// which outside files are kept away from.
enum class ArtworkFormat : std::uint8_t { unknown, png, jpeg, gif, bmp };

ArtworkFormat artwork_format_of(const std::uint8_t* bytes, std::size_t size);

// The name of GdkPixbuf's loader for a format ("png", "jpeg", "gif",
// "bmp"), or nullptr for unknown.
const char* loader_name(ArtworkFormat format);

// A JPEG's frame header (SOF), as far as it matters here. libjpeg decodes
// a sequential JPEG at 1/2, 1/4 or 1/8 of its size as cheaply as it reads
// it; a progressive one keeps every coefficient of the whole image
// (2 bytes a sample) whatever size it is decoded at.
struct JpegFrame {
  bool found = false;
  bool progressive = false;
  int width = 0;
  int height = 0;
  double samples_per_pixel = 0;  // 3 in full colour, 1.5 with halved chroma, 1 in grey
};
JpegFrame jpeg_frame(const std::uint8_t* bytes, std::size_t size);

// How far right and down a GIF's frames reach: GdkPixbuf announces the
// logical screen's size, but allocates each frame at the size its own
// descriptor gives, which may be far larger. Stray bytes between blocks are
// skipped, as the loader skips them; frames past a block cut short are not
// counted.
struct GifFrames {
  int widest = 0;
  int tallest = 0;
};
GifFrames gif_frames(const std::uint8_t* bytes, std::size_t size);

// What is wrong with a BMP's headers that GdkPixbuf would act on before
// it checks them (it holds everything up to where the pixels start, so a
// start far past the file's end takes as much memory), or empty.
std::string bmp_header_problem(const std::uint8_t* bytes, std::size_t size);

}  // namespace bbsad
