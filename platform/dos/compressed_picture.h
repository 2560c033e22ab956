#pragma once

#include <cstdint>

#include "artwork/colour_table.h"
#include "artwork/picture.h"
#include "platform/dos/lz4_block.h"
#include "platform/dos/picture_payload.h"
#include "platform/dos/real_mode.h"

namespace bbsad::dos {

// The compressed bytes, anywhere in conventional memory, by linear address.
class FarReader {
 public:
  explicit FarReader(std::uint32_t linear) : linear_(linear) {}
  [[nodiscard]] std::uint32_t position() const { return linear_; }
  // Out of line: the decoder reads bytes in five places.
  [[gnu::noinline]] std::uint8_t byte() { return read_far_byte(linear_far_pointer(linear_++)); }
  void skip(std::uint16_t count) { linear_ += count; }

 private:
  std::uint32_t linear_;
};

// The decompressed piece, from offset 0 of a segment of its own.
class SegmentWriter {
 public:
  explicit SegmentWriter(std::uint16_t segment) : segment_(segment) {}

  void copy_literals(FarReader& in, std::uint16_t count) {
    // The source's offset is below 16, so a copy of up to 32 KiB stays
    // inside its segment.
    constexpr std::uint16_t chunk_limit = 0x8000;
    while (count > 0) {
      const std::uint16_t chunk = count < chunk_limit ? count : chunk_limit;
      copy_bytes(linear_far_pointer(in.position()), {segment_, offset_}, chunk);
      in.skip(chunk);
      offset_ = static_cast<std::uint16_t>(offset_ + chunk);
      count = static_cast<std::uint16_t>(count - chunk);
    }
  }
  void copy_match(std::uint16_t distance, std::uint16_t count) {
    copy_bytes({segment_, static_cast<std::uint16_t>(offset_ - distance)}, {segment_, offset_},
               count);
    offset_ = static_cast<std::uint16_t>(offset_ + count);
  }

 private:
  std::uint16_t segment_;
  std::uint16_t offset_ = 0;
};

// The ad's picture as the EXE carries it (picture_payload.h). piece(j)
// decompresses piece j into the buffer and gives the buffer, which the
// picture stage then writes out as it would a piece in memory.
class CompressedPicture {
 public:
  CompressedPicture(FarPointer payload, const std::uint8_t* buffer)
      : payload_(linear_address(payload)), buffer_(buffer) {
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
    std::uint32_t start = payload_ + header_.header_bytes + header_.colour_bytes;
    for (std::uint16_t earlier = 0; earlier < index; ++earlier) {
      start += header_.piece_bytes[earlier];
    }
    if (header_.piece_bytes[index] == 0) {
      fill_bytes(far_pointer(buffer_), 0, Picture::piece_pixels);
    } else {
      FarReader in(start);
      SegmentWriter out(far_pointer(buffer_).segment);
      decode_lz4_block(in, start + header_.piece_bytes[index], out);
    }
    return buffer_;
  }

 private:
  std::uint32_t payload_;
  const std::uint8_t* buffer_;
  PayloadHeader header_{};
};

}  // namespace bbsad::dos
