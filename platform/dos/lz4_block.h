#pragma once

#include <cstdint>

namespace bbsad::dos {

// Decodes one block of the LZ4 block format, which the DOS ad's picture
// pieces are compressed in (by liblz4, when the ad is made). Our own decoder
// because no library runs in 16-bit real mode, where the compressed bytes
// and the output lie in segments of their own; the same code decodes on the
// host, where the tests check it against liblz4 and bbsad-make-dos-exe
// checks every ad it writes.
//
// A block is a run of sequences: a token (the literal count in its high
// nibble, the match length less 4 in its low one; 15 means more length
// bytes follow, each added, until one is below 255), the literals, then a
// two-byte little-endian distance back into the output and the match, whose
// bytes may overlap the ones it copies (a run). The last sequence ends after
// its literals, at the end of the block.
//
// In reads the block: position() and byte(). Out writes the output:
// copy_literals(in, count) moves count bytes from in, and
// copy_match(distance, count) repeats output from distance bytes back,
// byte by byte in ascending order. Lengths are 16-bit: a block decodes to
// at most 65,535 bytes.
template <class In>
std::uint16_t read_length(In& in, std::uint16_t length) {
  std::uint8_t more = 0;
  do {
    more = in.byte();
    length = static_cast<std::uint16_t>(length + more);
  } while (more == 255);
  return length;
}

template <class In, class Out>
void decode_lz4_block(In& in, std::uint32_t block_end, Out& out) {
  constexpr std::uint8_t more_follows = 15;
  constexpr std::uint16_t shortest_match = 4;
  for (;;) {
    const std::uint8_t token = in.byte();
    auto literals = static_cast<std::uint16_t>(token >> 4);
    if (literals == more_follows) literals = read_length(in, literals);
    out.copy_literals(in, literals);
    if (in.position() >= block_end) return;
    const std::uint8_t low = in.byte();
    const auto distance = static_cast<std::uint16_t>(low | in.byte() << 8);
    auto match = static_cast<std::uint16_t>(token & more_follows);
    if (match == more_follows) match = read_length(in, match);
    out.copy_match(distance, static_cast<std::uint16_t>(match + shortest_match));
  }
}

}  // namespace bbsad::dos
