#pragma once

// The smoothing pass with vector registers, exact to the byte.
//
// Byte i of a row becomes x[i] = (a[i] + x[i-1]) >> 3, where a[i] is the sum
// of its seven other neighbours: three in the row above (already final) and
// four at or after i + 1 (not yet touched). Everything but the left
// neighbour is known before the row starts, so the a[i] of a whole row come
// from vector adds, and only the chain through x is serial.
//
// The chain composes: two steps are x[i+2] = (8 a[i+2] + a[i+1] + x[i]) >> 6,
// and k steps are x[i+k] = (t_k + x[i]) >> 3k with t_k the sum of a[i+m] 8^(m-1).
// So the row is folded up in three levels, pairs, quads and octets
//   p = a0 + 8 a1          (at most 16,065: 16 bits)
//   q = p0 + 64 p1         (at most 1,044,225: 32 bits)
//   o = q0 + 4,096 q1      (at most 4,278,189,825: 32 bits even with x added)
// each level made by splitting a vector lane into its low and high halves,
// so no shuffles are needed. The serial chain then runs over octets, one add
// and one shift per 8 bytes, and the values inside each octet unfold down the
// same levels from the value before it. Floor division nests exactly
// ((n + floor(y / 8)) / 8 is floor((8n + y) / 64) for whole n), so the result is
// the byte-at-a-time result, for any byte values.
//
// The last byte of a row is the exception: its upper right neighbour is the
// row's own first byte, which changes during the pass. The vector pass uses
// the old value there, and that one byte is then redone from the row it wrote.
//
// Header only, instantiated for each vector width in a function compiled for
// an instruction set that has it; it uses the compiler's vector extensions,
// nothing from the host.

#include <cstddef>
#include <cstdint>

namespace bbsad::vector_smoothing {

inline constexpr std::size_t row_length = 640;
inline constexpr std::size_t first_row = 1;
inline constexpr std::size_t last_row = 72;
// Where byte i's seven known neighbours lie, relative to i.
inline constexpr std::ptrdiff_t known_neighbours[] = {-641, -640, -639, 1, 639, 640, 641};

template <std::size_t Bytes>
struct Lanes {
  // (typedef: an alias declaration would drop the attribute on a dependent size)
  typedef std::uint16_t u16 __attribute__((vector_size(Bytes)));
  typedef std::uint32_t u32 __attribute__((vector_size(Bytes)));
  typedef std::uint64_t u64 __attribute__((vector_size(Bytes)));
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
[[gnu::always_inline]] inline void smooth_rows(std::uint8_t* field) {
  using U16 = typename Lanes<Bytes>::u16;
  using U32 = typename Lanes<Bytes>::u32;
  using U64 = typename Lanes<Bytes>::u64;
  constexpr std::size_t chunks = row_length / Bytes;
  static_assert(chunks * Bytes == row_length);
  constexpr std::size_t octets_per_chunk = Bytes / 8;

  // One row's folded sums, chunk by chunk; octets[] then holds the value
  // before each octet once the chain has run.
  alignas(64) std::uint16_t even_sums[row_length / 2];  // a at even offsets
  alignas(64) std::uint16_t pairs[row_length / 2];
  alignas(64) std::uint32_t quads[row_length / 4];
  alignas(64) std::uint64_t octets[row_length / 8];

  // The value left of row 1's first byte: row 0 is never smoothed.
  std::uint64_t carry = field[row_length - 1];
  for (std::size_t r = first_row; r <= last_row; ++r) {
    std::uint8_t* const row = field + r * row_length;

    for (std::size_t c = 0; c < chunks; ++c) {
      const std::uint8_t* const at = row + c * Bytes;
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
      store(even_sums + c * Bytes / 2, evens);
      store(pairs + c * Bytes / 2, pair);
      store(quads + c * Bytes / 4, quad);
      store(octets + c * octets_per_chunk, octet);
    }

    // The only serial part: one add and one shift per octet.
    for (std::uint64_t& octet : octets) {
      const std::uint64_t before = carry;
      carry = (octet + carry) >> 24;
      octet = before;
    }

    for (std::size_t c = 0; c < chunks; ++c) {
      // Before each octet, then before each quad, pair and byte: the first
      // half of a lane keeps the value before it, the second half gets the
      // value after the first half.
      U64 before_octet;
      U32 quad;
      U16 pair;
      U16 even_sum;
      load(before_octet, octets + c * octets_per_chunk);
      load(quad, quads + c * Bytes / 4);
      load(pair, pairs + c * Bytes / 2);
      load(even_sum, even_sums + c * Bytes / 2);
      const U32 after_first_quad = (quad + __builtin_bit_cast(U32, before_octet)) >> 12;
      const U32 before_quad =
          __builtin_bit_cast(U32, (__builtin_bit_cast(U64, after_first_quad) << 32) | before_octet);
      const U16 after_first_pair = (pair + __builtin_bit_cast(U16, before_quad)) >> 6;
      const U16 before_pair =
          __builtin_bit_cast(U16, (__builtin_bit_cast(U32, after_first_pair) << 16) | before_quad);
      const U16 first = (even_sum + before_pair) >> 3;
      const U16 second = (pair + before_pair) >> 6;
      const U16 bytes = first | (second << 8);
      store(row + c * Bytes, bytes);
    }

    // Redo the last byte with the row's new first byte as its neighbour.
    std::uint8_t* const last = row + row_length - 1;
    unsigned sum = last[-1];
    for (const std::ptrdiff_t neighbour : known_neighbours) sum += last[neighbour];
    *last = static_cast<std::uint8_t>(sum >> 3);
    carry = *last;
  }
}

}  // namespace bbsad::vector_smoothing
