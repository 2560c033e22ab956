#pragma once

#include <cstdint>

#include "artwork/colour_table.h"
#include "artwork/picture.h"
#include "platform/dos/lzma_decoder.h"
#include "platform/dos/picture_payload.h"
#include "platform/dos/real_mode.h"

namespace bbsad::dos {

// The ad's picture as the EXE carries it (picture_payload.h). piece(j)
// decodes the stream on to the end of piece j in the buffer and gives the
// buffer, which the picture stage then writes out as it would a piece in
// memory. The picture stage asks for the pieces in order; asked for an
// earlier one, it decodes the stream again from its start.
class CompressedPicture {
 public:
  constexpr CompressedPicture() = default;

  void open(FarPointer payload, const std::uint8_t* buffer) {
    payload_ = linear_address(payload);
    buffer_ = buffer;
    copy_bytes(payload, far_pointer(&header_), sizeof header_);
  }

  // The fire's ramp, worked out here rather than carried as 576 bytes of
  // data, and the picture's own colours from the payload.
  void colours(ColourTable& table) const {
    for (unsigned entry = 0; entry < ColourTable::fire_entries; ++entry) {
      const colour_table_detail::Rgb rgb = colour_table_detail::fire_colour(entry);
      table.levels[3 * entry] = rgb.red;
      table.levels[3 * entry + 1] = rgb.green;
      table.levels[3 * entry + 2] = rgb.blue;
    }
    copy_bytes(linear_far_pointer(payload_ + header_.header_bytes),
               far_pointer(table.levels + 3 * ColourTable::fire_entries), picture_colour_bytes);
  }

  [[nodiscard]] const std::uint8_t* piece(std::uint16_t index) const {
    const FarPointer buffer = far_pointer(buffer_);
    if (index >= header_.stream_pieces) {
      fill_words(buffer, 0, Picture::piece_words);
      return buffer_;
    }
    if (index < next_piece_ || next_piece_ == 0) {
      bbsad_lzma_start(payload_ + header_.header_bytes + header_.colour_bytes, buffer.segment);
      next_piece_ = 0;
    }
    // A damaged stream shows as zeros; the ad was checked when it was made.
    for (; next_piece_ <= index; ++next_piece_) bbsad_lzma_decode(Picture::piece_size);
    if (next_piece_ == header_.stream_pieces) bbsad_lzma_finish();
    return buffer_;
  }

 private:
  std::uint32_t payload_ = 0;
  const std::uint8_t* buffer_ = nullptr;
  PayloadHeader header_{};
  // Decoding moves on as the pieces are asked for.
  mutable std::uint16_t next_piece_ = 0;
};

}  // namespace bbsad::dos
