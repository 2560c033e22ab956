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
// (picture_payload.h): each piece compressed with liblz4 at its best
// level, then decoded again with the DOS program's own decoder and
// compared. An all-zero piece is stored as nothing.
Payload make_picture_payload(const Picture& picture, const ColourTable& colours);

// One LZ4 block decoded with the DOS program's decoder, on the host. False
// when the block is damaged: it reads past its end, or a match reaches back
// before the output's start.
bool decode_block_on_host(const std::uint8_t* block, std::size_t size,
                          std::vector<std::uint8_t>& out);

}  // namespace bbsad::dos
