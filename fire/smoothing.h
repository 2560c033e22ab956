#pragma once

#include <cstdint>

namespace bbsad {

// The fire's smoothing pass over rows 1..72, in place and ascending: each
// byte becomes the sum of its eight neighbours over 8, its left neighbour
// already smoothed. Every path produces the same bytes; they differ only in
// how wide the machine's vector registers are that they use.
//   plain    one byte at a time, any processor (the real-mode DOS build)
//   simd128  16-byte vectors: SSE2 on x86, SIMD128 in WebAssembly
//   simd256  32-byte vectors: AVX2, when the processor has it
//   simd512  64-byte vectors: AVX-512BW, when the processor has it
enum class SmoothingPath : std::uint8_t { plain, simd128, simd256, simd512 };

inline constexpr SmoothingPath all_smoothing_paths[] = {
    SmoothingPath::plain, SmoothingPath::simd128, SmoothingPath::simd256, SmoothingPath::simd512};

// Whether this build has the path and this processor can run it.
bool smoothing_path_available(SmoothingPath path);
// The widest available path.
SmoothingPath fastest_smoothing_path();
const char* smoothing_path_name(SmoothingPath path);

// Smooths rows 1..72 of the field at `field` (offset 0). Reads field[-1],
// which must hold 0, and offsets up to 47,360. An unavailable path smooths
// with the plain path, so the bytes are right whatever is asked.
void smooth_field(std::uint8_t* field, SmoothingPath path);

}  // namespace bbsad
