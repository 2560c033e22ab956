#include "fire/smoothing.h"

#include "fire/fire_field.h"

// Vector paths only where the compiler can target them; the real-mode DOS
// build and any other target without vectors keeps the plain path alone.
#if defined(__SSE2__) || defined(__wasm_simd128__)
#define BBSAD_SIMD128 1
#include "fire/vector_smoothing.h"
#else
#define BBSAD_SIMD128 0
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BBSAD_SIMD_X86_64 1
#else
#define BBSAD_SIMD_X86_64 0
#endif

// The real-mode DOS build brings a hand-written plain path
// (platform/dos/smooth_fire.S) that gives the same bytes as the loop below
// in half the instructions.
#if defined(BBSAD_REAL_MODE_SMOOTHING)
extern "C" void bbsad_smooth_fire_real_mode(std::uint8_t* field);
#endif

namespace bbsad {
namespace {

#if defined(BBSAD_REAL_MODE_SMOOTHING)
void smooth_plain(std::uint8_t* field) {
  bbsad_smooth_fire_real_mode(field);
}
#else
void smooth_plain(std::uint8_t* field) {
  // In place and ascending: the four neighbours before i already hold this
  // frame's values, the four after it still hold the risen ones.
  std::uint8_t* const end = field + FireField::smoothed_end;
  for (std::uint8_t* b = field + FireField::row_length; b != end; ++b) {
    const int sum = b[-641] + b[-640] + b[-639] + b[-1] + b[1] + b[639] + b[640] + b[641];
    *b = static_cast<std::uint8_t>(sum >> 3);
  }
}
#endif

#if BBSAD_SIMD128
void smooth_simd128(std::uint8_t* field) {
  vector_smoothing::smooth_in_chunks<16>(field);
}
#endif

#if BBSAD_SIMD_X86_64
[[gnu::target("avx2")]] void smooth_simd256(std::uint8_t* field) {
  vector_smoothing::smooth_in_chunks<32>(field);
}
[[gnu::target("avx512f,avx512bw")]] void smooth_simd512(std::uint8_t* field) {
  vector_smoothing::smooth_in_chunks<64>(field);
}
#endif

}  // namespace

bool smoothing_path_available(SmoothingPath path) {
  switch (path) {
    case SmoothingPath::plain:
      return true;
    case SmoothingPath::simd128:
      return BBSAD_SIMD128 != 0;
    case SmoothingPath::simd256:
#if BBSAD_SIMD_X86_64
      __builtin_cpu_init();  // cheap once done; safe even before constructors
      return static_cast<bool>(__builtin_cpu_supports("avx2"));
#else
      return false;
#endif
    case SmoothingPath::simd512:
#if BBSAD_SIMD_X86_64
      __builtin_cpu_init();
      return static_cast<bool>(__builtin_cpu_supports("avx512bw"));
#else
      return false;
#endif
  }
  return false;
}

SmoothingPath fastest_smoothing_path() {
  SmoothingPath fastest = SmoothingPath::plain;
  for (const SmoothingPath path : all_smoothing_paths) {
    if (smoothing_path_available(path)) fastest = path;
  }
  return fastest;
}

const char* smoothing_path_name(SmoothingPath path) {
  switch (path) {
    case SmoothingPath::plain:
      return "plain";
    case SmoothingPath::simd128:
      return "simd128";
    case SmoothingPath::simd256:
      return "simd256";
    case SmoothingPath::simd512:
      return "simd512";
  }
  return "unknown";
}

void smooth_field(std::uint8_t* field, SmoothingPath path) {
  if (!smoothing_path_available(path)) path = SmoothingPath::plain;
  switch (path) {
#if BBSAD_SIMD128
    case SmoothingPath::simd128:
      smooth_simd128(field);
      return;
#endif
#if BBSAD_SIMD_X86_64
    case SmoothingPath::simd256:
      smooth_simd256(field);
      return;
    case SmoothingPath::simd512:
      smooth_simd512(field);
      return;
#endif
    default:
      smooth_plain(field);
      return;
  }
}

}  // namespace bbsad
