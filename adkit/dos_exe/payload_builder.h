#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork/colour_table.h"
#include "artwork/picture.h"

namespace bbsad::dos {

struct Payload {
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty when the payload was made and decodes back exactly
};

// The picture and its own colours as a DOS ad carries them
// (picture_payload.h): the pieces up to the last one with a nonzero pixel
// compressed by liblzma into one stream, decoded again and compared.
Payload make_picture_payload(const Picture& picture, const ColourTable& colours);

// The most a raw stream of `size` bytes can take.
std::size_t stream_bound(std::size_t size);

// A raw stream with the settings the DOS program's decoder takes
// (lzma_decoder.h), by liblzma at its best; empty when liblzma fails.
std::vector<std::uint8_t> compress_picture_stream(const std::uint8_t* bytes, std::size_t size);

// Such a stream decoded by liblzma: true when it holds exactly `count` bytes.
bool decode_picture_stream(const std::uint8_t* stream, std::size_t size, std::size_t count,
                           std::vector<std::uint8_t>& out);

}  // namespace bbsad::dos
