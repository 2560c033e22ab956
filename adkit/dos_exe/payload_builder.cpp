/*
 * Builds the picture payload a DOS ad carries and proves that each compressed piece decodes back.
 * make_picture_payload compresses every piece that is not all zero with liblz4's high-compression
 * mode. It runs each result through decode_lz4_block with the host-side HostReader and HostWriter.
 * Only when every piece matches byte for byte does it lay out the sizes, colour fields, colours
 * and blocks in that order.
 */
#include "adkit/dos_exe/payload_builder.h"

#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <cstring>

#include "platform/dos/lz4_block.h"
#include "platform/dos/picture_payload.h"

namespace bbsad::dos {
namespace {

// Reading past the end sets damaged and yields 0 or null instead of touching memory beyond the
// block. The caller checks damaged once, after decoding.
class HostReader {
 public:
  HostReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  [[nodiscard]] std::uint32_t position() const { return position_; }
  std::uint8_t byte() {
    if (position_ >= size_) {
      damaged = true;
      return 0;
    }
    return bytes_[position_++];
  }
  const std::uint8_t* take(std::uint16_t count) {
    if (count > size_ - position_) {
      damaged = true;
      // Moving to the end makes every later read fail as well.
      position_ = static_cast<std::uint32_t>(size_);
      return nullptr;
    }
    const std::uint8_t* from = bytes_ + position_;
    position_ += count;
    return from;
  }
  bool damaged = false;

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::uint32_t position_ = 0;
};

class HostWriter {
 public:
  explicit HostWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // A failed take appends nothing; the reader's damaged flag records the failure.
  void copy_literals(HostReader& in, std::uint16_t count) {
    if (const std::uint8_t* from = in.take(count)) out_.insert(out_.end(), from, from + count);
  }
  void copy_match(std::uint16_t distance, std::uint16_t count) {
    if (distance == 0 || distance > out_.size()) {
      damaged = true;
      return;
    }
    // Copies byte by byte, so an overlapping match repeats recent output: distance 1 with count 5
    // writes the last byte five more times.
    for (std::uint16_t i = 0; i < count; ++i) out_.push_back(out_[out_.size() - distance]);
  }
  bool damaged = false;

 private:
  std::vector<std::uint8_t>& out_;
};

// Writes little-endian, lowest byte first, using size bytes.
void put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

bool decode_block_on_host(const std::uint8_t* block, std::size_t size,
                          std::vector<std::uint8_t>& out) {
  out.clear();
  // An empty block is refused, so all-zero pieces are never decoded here.
  if (size == 0) return false;
  HostReader in(block, size);
  HostWriter writer(out);
  decode_lz4_block(in, static_cast<std::uint32_t>(size), writer);
  return !in.damaged && !writer.damaged;
}

Payload make_picture_payload(const Picture& picture, const ColourTable& colours) {
  Payload payload;
  std::vector<std::vector<std::uint8_t>> blocks;
  for (std::uint16_t index = 0; index < Picture::piece_count; ++index) {
    const std::uint8_t* piece = picture.piece(index);
    // An all-zero piece gets an empty block, recorded with size 0.
    if (std::all_of(piece, piece + Picture::piece_pixels, [](std::uint8_t b) { return b == 0; })) {
      blocks.emplace_back();
      continue;
    }
    std::vector<char> block(static_cast<std::size_t>(LZ4_compressBound(Picture::piece_pixels)));
    const int size =
        LZ4_compress_HC(reinterpret_cast<const char*>(picture.piece(index)), block.data(),
                        Picture::piece_pixels, static_cast<int>(block.size()), LZ4HC_CLEVEL_MAX);
    if (size <= 0) {
      payload.error = "liblz4 could not compress piece " + std::to_string(index);
      return payload;
    }
    blocks.emplace_back(block.begin(), block.begin() + size);
    std::vector<std::uint8_t> decoded;
    if (!decode_block_on_host(blocks.back().data(), blocks.back().size(), decoded) ||
        decoded.size() != Picture::piece_pixels ||
        std::memcmp(decoded.data(), picture.piece(index), decoded.size()) != 0) {
      payload.error = "piece " + std::to_string(index) + " does not decode back to its bytes";
      return payload;
    }
  }
  // Layout: a 4-byte size for each piece in piece order, then two 2-byte fields
  // (picture_colour_bytes and the size of PayloadHeader), then the picture's own colours, then the
  // blocks back to back.
  for (const auto& block : blocks) put(payload.bytes, static_cast<std::uint32_t>(block.size()), 4);
  put(payload.bytes, picture_colour_bytes, 2);
  put(payload.bytes, sizeof(PayloadHeader), 2);
  // The own colours begin after the fire entries, which take three bytes each.
  const std::uint8_t* own_colours = colours.levels + 3 * ColourTable::fire_entries;
  payload.bytes.insert(payload.bytes.end(), own_colours, own_colours + picture_colour_bytes);
  for (const auto& block : blocks)
    payload.bytes.insert(payload.bytes.end(), block.begin(), block.end());
  return payload;
}

}  // namespace bbsad::dos
