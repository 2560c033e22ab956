#include "adkit/dos_exe/payload_builder.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>

#include "platform/dos/lzma_decoder.h"
#include "platform/dos/picture_payload.h"

namespace bbsad::dos {
namespace {

void put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool all_zero(const std::uint8_t* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; });
}

lzma_options_lzma picture_stream_options() {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 9);  // 9e packs the built-in picture 51 bytes longer
  options.lc = lzma_literal_context_bits;
  options.lp = lzma_literal_position_bits;
  options.pb = lzma_position_bits;
  options.dict_size = lzma_dictionary_bytes;
  options.nice_len = 273;  // the longest match
  return options;
}

}  // namespace

std::size_t stream_bound(std::size_t size) {
  // Bytes that do not compress cost a little over eight bits each as
  // literals; the range coder's start and the end marker a few more.
  return size + size / 16 + 64;
}

std::vector<std::uint8_t> compress_picture_stream(const std::uint8_t* bytes, std::size_t size) {
  lzma_options_lzma options = picture_stream_options();
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::vector<std::uint8_t> stream(stream_bound(size));
  std::size_t written = 0;
  if (lzma_raw_buffer_encode(filters, nullptr, bytes, size, stream.data(), &written,
                             stream.size()) != LZMA_OK) {
    return {};
  }
  stream.resize(written);
  return stream;
}

bool decode_picture_stream(const std::uint8_t* stream, std::size_t size, std::size_t count,
                           std::vector<std::uint8_t>& out) {
  lzma_options_lzma options = picture_stream_options();
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  out.assign(count + 1, 0);  // one more: the stream must end where it should
  std::size_t read = 0;
  std::size_t written = 0;
  const lzma_ret result = lzma_raw_buffer_decode(filters, nullptr, stream, &read, size, out.data(),
                                                 &written, out.size());
  out.resize(written);
  return result == LZMA_OK && read == size && written == count;
}

Payload make_picture_payload(const Picture& picture, const ColourTable& colours) {
  Payload payload;
  std::uint16_t stream_pieces = Picture::piece_count;
  while (stream_pieces > 0 && all_zero(picture.piece(stream_pieces - 1), Picture::piece_pixels))
    --stream_pieces;
  // The pieces lie one after the other, all 65,536 bytes of each.
  const auto* pieces = reinterpret_cast<const std::uint8_t*>(picture.pieces);
  const std::size_t stream_size = std::size_t{stream_pieces} * Picture::piece_size;
  std::vector<std::uint8_t> stream;
  if (stream_pieces > 0) {
    stream = compress_picture_stream(pieces, stream_size);
    if (stream.empty()) {
      payload.error = "liblzma could not compress the picture";
      return payload;
    }
    std::vector<std::uint8_t> decoded;
    if (!decode_picture_stream(stream.data(), stream.size(), stream_size, decoded) ||
        std::memcmp(decoded.data(), pieces, stream_size) != 0) {
      payload.error = "the compressed picture does not decode back to its bytes";
      return payload;
    }
  }
  put(payload.bytes, static_cast<std::uint32_t>(stream.size()), 4);
  put(payload.bytes, stream_pieces, 2);
  put(payload.bytes, picture_colour_bytes, 2);
  put(payload.bytes, sizeof(PayloadHeader), 2);
  const std::uint8_t* own_colours = colours.levels + 3 * ColourTable::fire_entries;
  payload.bytes.insert(payload.bytes.end(), own_colours, own_colours + picture_colour_bytes);
  payload.bytes.insert(payload.bytes.end(), stream.begin(), stream.end());
  return payload;
}

}  // namespace bbsad::dos
