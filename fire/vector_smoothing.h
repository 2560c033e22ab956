#pragma once

// The smoothing pass with vector registers, exact to the byte.
//
// Byte i becomes x[i] = (a[i] + x[i-1]) >> 3, where a[i] is the sum of its
// seven other neighbours: i - 641, i - 640 and i - 639, final already, and
// i + 1, i + 639, i + 640 and i + 641, not yet touched. Working in chunks of
// fewer than 640 bytes, the first three lie before the chunk and the other
// four are read before the chunk is written, so all the chunk's a[i] come
// from vector adds, and only the chain through x, the left neighbour, is
// serial. Row ends need no care: the field is one run of bytes.
//
// The chain composes: two steps are x[i+2] = (8 a[i+2] + a[i+1] + x[i]) >> 6,
// and k steps are x[i+k] = (t_k + x[i]) >> 3k with t_k the sum of a[i+m] 8^(m-1).
// So each chunk is folded up in three levels, pairs, quads and octets
//   p = a0 + 8 a1          (at most 16,065: 16 bits)
//   q = p0 + 64 p1         (at most 1,044,225: 32 bits)
//   o = q0 + 4,096 q1      (at most 4,278,189,825: 32 bits even with x added)
// each level made by splitting a vector lane into its low and high halves,
// so no shuffles are needed. The serial chain then runs over octets, one add
// and one shift per 8 bytes, and the values inside each octet unfold down the
// same levels from the value before it. Floor division nests exactly
// ((n + floor(y / 8)) / 8 is floor((8n + y) / 64) for whole n), so the result
// is the byte-at-a-time result, for any byte values.
//
// Header only, instantiated for each vector width in a function compiled for
// an instruction set that has it; it uses the compiler's vector extensions,
// nothing from the host.

#include <cstddef>
#include <cstdint>

#include "fire/fire_field.h"

namespace bbsad::vector_smoothing {

inline constexpr std::size_t smoothed_begin = FireField::row_length;  // rows 1..72
inline constexpr std::size_t smoothed_end = FireField::smoothed_end;
// Where byte i's seven known neighbours lie, relative to i.
inline constexpr std::ptrdiff_t known_neighbours[] = {-641, -640, -639, 1, 639, 640, 641};

template <std::size_t Bytes>
struct Lanes {
  // typedef, not using: an alias declaration drops the attribute when the
  // size depends on the template's argument.
  typedef std::uint16_t u16 __attribute__((vector_size(Bytes)));  // NOLINT(modernize-use-using)
  typedef std::uint32_t u32 __attribute__((vector_size(Bytes)));  // NOLINT(modernize-use-using)
  typedef std::uint64_t u64 __attribute__((vector_size(Bytes)));  // NOLINT(modernize-use-using)
};

// Vectors pass by reference only: these helpers have no vector instruction
// set of their own, and a vector passed by value would change their ABI.
template <class Vector>
[[gnu::always_inline]] inline void load(Vector& v, const void* source) {
  __builtin_memcpy(&v, source, sizeof v);
}

template <class Vector>
[[gnu::always_inline]] inline void store(void* target, const Vector& v) {
  __builtin_memcpy(target, &v, sizeof v);
}

template <std::size_t Bytes>
[[gnu::always_inline]] inline void smooth_in_chunks(std::uint8_t* field) {
  using U16 = typename Lanes<Bytes>::u16;
  using U32 = typename Lanes<Bytes>::u32;
  using U64 = typename Lanes<Bytes>::u64;
  static_assert((smoothed_end - smoothed_begin) % Bytes == 0 && Bytes < FireField::row_length);

  // The value left of offset 640: row 0 is never smoothed.
  std::uint64_t carry = field[smoothed_begin - 1];
  for (std::uint8_t* at = field + smoothed_begin; at != field + smoothed_end; at += Bytes) {
    // a[i] of the chunk, in 16-bit lanes: even offsets in the low byte's
    // sum, odd offsets in the high byte's.
    U16 evens = {};
    U16 odds = {};
    for (const std::ptrdiff_t neighbour : known_neighbours) {
      U16 bytes;
      load(bytes, at + neighbour);
      evens += bytes & 0xFF;
      odds += bytes >> 8;
    }
    const U16 pair = evens + (odds << 3);
    const U32 quad =
        (__builtin_bit_cast(U32, pair) & 0xFFFF) + ((__builtin_bit_cast(U32, pair) >> 16) << 6);
    const U64 octet = (__builtin_bit_cast(U64, quad) & 0xFFFF'FFFF) +
                      ((__builtin_bit_cast(U64, quad) >> 32) << 12);

    // The only serial part: one add and one shift per octet.
    U64 before_octet;
    for (std::size_t k = 0; k < Bytes / 8; ++k) {
      before_octet[k] = carry;
      carry = (octet[k] + carry) >> 24;
    }

    // The value before each quad, pair and byte: the first half of a lane
    // keeps the value before the lane, the second half gets the value after
    // the first half.
    const U32 after_first_quad = (quad + __builtin_bit_cast(U32, before_octet)) >> 12;
    const U32 before_quad =
        __builtin_bit_cast(U32, (__builtin_bit_cast(U64, after_first_quad) << 32) | before_octet);
    const U16 after_first_pair = (pair + __builtin_bit_cast(U16, before_quad)) >> 6;
    const U16 before_pair =
        __builtin_bit_cast(U16, (__builtin_bit_cast(U32, after_first_pair) << 16) | before_quad);
    const U16 first = (evens + before_pair) >> 3;
    const U16 second = (pair + before_pair) >> 6;
    const U16 smoothed = first | (second << 8);
    store(at, smoothed);
  }
}

}  // namespace bbsad::vector_smoothing
