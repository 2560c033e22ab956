// The DOS program's hand-written smoothing (smooth_fire.S, assembled here
// for 32 bits from the same source) against the core's plain loop, on the
// same fields: thousands of frames of the show, fields of random bytes up to
// 255 behind zero stretches of every length (the skip of zero rows), and one
// lone hot byte at each place around the point where the skip ends.
// A 32-bit program without GoogleTest, which has no 32-bit build in Debian.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "fire/fire_field.h"
#include "fire/random_generator.h"
#include "fire/smoothing.h"

extern "C" void bbsad_smooth_fire_real_mode(std::uint8_t* field);

namespace {

using bbsad::FireField;

// The field with the zero byte before it and room after it for the dword
// reads past its last byte, as FireField keeps it.
constexpr std::size_t lead = 32;
using Storage = std::array<std::uint8_t, lead + FireField::size + 32>;

int failures = 0;

void check(const Storage& input, const char* what, long which) {
  static Storage expected;
  static Storage actual;
  expected = input;
  actual = input;
  bbsad::smooth_field(expected.data() + lead, bbsad::SmoothingPath::plain);
  bbsad_smooth_fire_real_mode(actual.data() + lead);
  if (expected != actual) {
    std::size_t at = 0;
    while (expected[at] == actual[at]) ++at;
    if (++failures <= 5) {
      std::printf("FAIL: %s %ld: offset %ld is %u, the plain loop gives %u\n", what, which,
                  static_cast<long>(at) - static_cast<long>(lead), actual[at], expected[at]);
    }
  }
}

void check_show_frames(int frames) {
  FireField field;
  bbsad::RandomGenerator random;
  Storage input{};
  for (int frame = 1; frame <= frames; ++frame) {
    field.advance(random, bbsad::SmoothingPath::plain);
    std::memcpy(input.data() + lead, field.data(), FireField::size);
    check(input, "show frame", frame);
  }
}

// Random heat behind a zero stretch of every length from 0 to a few rows.
void check_random_fields() {
  std::mt19937 engine(12);
  std::uniform_int_distribution<int> byte(0, 255);
  Storage input{};
  for (std::size_t zeros = 0; zeros < 4 * FireField::row_length; zeros += 7) {
    for (std::size_t i = 0; i < FireField::size; ++i) {
      input[lead + i] = i < zeros ? 0 : static_cast<std::uint8_t>(byte(engine));
    }
    check(input, "random field behind zero bytes:", static_cast<long>(zeros));
  }
  input.fill(0);
  std::memset(input.data() + lead, 255, FireField::size);  // the largest sums
  check(input, "all 255, case", 0);
}

// A single hot byte deep in the field: the skip must start early enough for
// every byte that reads it.
void check_lone_bytes() {
  Storage input{};
  for (std::size_t at = 20 * FireField::row_length; at < 22 * FireField::row_length; ++at) {
    input.fill(0);
    input[lead + at] = 200;
    check(input, "lone byte at", static_cast<long>(at));
  }
}

}  // namespace

int main() {
  check_show_frames(4000);
  check_random_fields();
  check_lone_bytes();
  if (failures > 0) {
    std::printf("%d fields smoothed differently\n", failures);
    return 1;
  }
  std::printf("the hand-written smoothing matches the plain loop on every field\n");
  return 0;
}
