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

// Random heat behind a zero stretch of every length from 0 to a few rows,
// up to the limit of each path: below 32 (the byte-lane sums), below 64
// (the sums of three) and any byte; and rows of each kind in turn, so that
// every path follows every other.
void check_random_fields() {
  std::mt19937 engine(12);
  Storage input{};
  for (const int hottest : {31, 32, 63, 64, 255}) {
    std::uniform_int_distribution<int> byte(0, hottest);
    for (std::size_t zeros = 0; zeros < 4 * FireField::row_length; zeros += 7) {
      for (std::size_t i = 0; i < FireField::size; ++i) {
        input[lead + i] = i < zeros ? 0 : static_cast<std::uint8_t>(byte(engine));
      }
      check(input, "random field behind zero bytes:", static_cast<long>(zeros));
    }
  }
  const int row_limits[] = {31, 63, 255};
  for (int pattern = 0; pattern < 27; ++pattern) {
    for (std::size_t i = 0; i < FireField::size; ++i) {
      const std::size_t band = i / FireField::row_length / 3;
      int limit = pattern;
      for (std::size_t k = 0; k < band % 3; ++k) limit /= 3;
      std::uniform_int_distribution<int> byte(0, row_limits[limit % 3]);
      input[lead + i] = static_cast<std::uint8_t>(byte(engine));
    }
    check(input, "rows of mixed heat, pattern", pattern);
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

// One byte too hot for a row's path, in each of a dword's four places and
// in each row around it: a field of 31s with one 100 (too hot for the
// byte-lane sums) and a field of 63s with one 200 (too hot for the sums
// of three).
void check_one_hot_byte() {
  Storage input{};
  const std::uint8_t fields[][2] = {{31, 100}, {63, 200}};
  for (const auto& field : fields) {
    for (std::size_t at = 40 * FireField::row_length - 4; at < 40 * FireField::row_length + 4;
         ++at) {
      for (const std::size_t row_offset : {std::size_t{0}, 2 * FireField::row_length}) {
        input.fill(0);
        std::memset(input.data() + lead, field[0], FireField::size);
        input[lead + at + row_offset] = field[1];
        check(input, "one hot byte at", static_cast<long>(at + row_offset));
      }
    }
  }
}

}  // namespace

int main() {
  check_show_frames(4000);
  check_random_fields();
  check_lone_bytes();
  check_one_hot_byte();
  if (failures > 0) {
    std::printf("%d fields smoothed differently\n", failures);
    return 1;
  }
  std::printf("the hand-written smoothing matches the plain loop on every field\n");
  return 0;
}
