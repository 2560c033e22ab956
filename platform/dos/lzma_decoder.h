#pragma once

#include <cstdint>

// The DOS program's decoder for the picture's raw LZMA stream, by hand in
// lzma_decoder.S (which says why); the host test assembles the same file
// for 32 bits. One stream at a time: start() begins it, decode() writes its
// next `count` bytes (1 to 65,536) to the 64 KiB ring from the ring's
// offset 0 and returns nonzero once the stream is damaged (the rest is then
// zeros). Every call but the last asks for 65,536 bytes, so that the ring
// holds the 64 KiB before the next one. In real mode `input` is the
// stream's linear address and `ring` the ring's segment; in a 32-bit build
// both are pointers. finish() clears the decoder's tables: in the program
// they lie in the fire field's storage (bbsad_fire_field), which must be
// all zero for the first frame.
extern "C" {
void bbsad_lzma_start(std::uint32_t input, std::uint32_t ring);
std::uint32_t bbsad_lzma_decode(std::uint32_t count);
void bbsad_lzma_finish();
}

namespace bbsad::dos {

// The stream's settings, which bbsad-make-dos-exe gives liblzma: no
// literal context and no position states suit a picture of colour indices
// and keep the probability tables at 3.5 KiB; the dictionary
// is the ring.
inline constexpr std::uint32_t lzma_literal_context_bits = 0;
inline constexpr std::uint32_t lzma_literal_position_bits = 0;
inline constexpr std::uint32_t lzma_position_bits = 0;
inline constexpr std::uint32_t lzma_dictionary_bytes = 0x10000;

}  // namespace bbsad::dos
