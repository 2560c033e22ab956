#include "fire/smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "reference_fire.h"

// The smoothing pass alone, on fields the fire itself never produces: bytes
// up to 255 give the largest folded sums, and random bytes give every kind
// of carry between a byte and the next.
namespace bbsad {
namespace {

// Well-mixed bytes from an offset, the same on every run.
std::uint8_t scrambled(int offset, std::uint32_t salt) {
  std::uint32_t x = static_cast<std::uint32_t>(offset) * 0x9E3779B1u + salt;
  x ^= x >> 15;
  x *= 0x85EBCA77u;
  x ^= x >> 13;
  return static_cast<std::uint8_t>(x >> 24);
}

struct FieldPattern {
  const char* name;
  std::function<std::uint8_t(int offset)> byte;
};

const FieldPattern patterns[] = {
    {"all_255", [](int) { return std::uint8_t{255}; }},
    {"all_7", [](int) { return std::uint8_t{7}; }},
    {"columns_0_and_255", [](int offset) { return std::uint8_t(offset % 2 == 0 ? 0 : 255); }},
    {"rows_0_and_255", [](int offset) { return std::uint8_t((offset / 640) % 2 == 0 ? 0 : 255); }},
    {"first_and_last_columns_255",
     [](int offset) { return std::uint8_t(offset % 640 == 0 || offset % 640 == 639 ? 255 : 0); }},
    {"random", [](int offset) { return scrambled(offset, 1); }},
    {"random_low", [](int offset) { return std::uint8_t(scrambled(offset, 2) % 8); }},
    {"random_high", [](int offset) { return std::uint8_t(248 + scrambled(offset, 3) % 8); }},
};

void PrintTo(const FieldPattern& pattern, std::ostream* out) {
  *out << pattern.name;
}

class SmoothingMatchesReference
    : public ::testing::TestWithParam<std::tuple<FieldPattern, SmoothingPath>> {};

TEST_P(SmoothingMatchesReference, EveryByteOfRowsOneToSeventyTwo) {
  const auto& [pattern, path] = GetParam();
  if (!smoothing_path_available(path)) GTEST_SKIP() << "this machine cannot run that path";
  auto reference = std::make_unique<testing::ReferenceFire>();
  for (int offset = 0; offset < testing::ReferenceFire::size; ++offset) {
    reference->at(offset) = pattern.byte(offset);
  }
  // cells[0] is the always-zero byte before offset 0, as in the field.
  auto cells = std::make_unique<decltype(reference->cells)>(reference->cells);
  smooth_field(cells->data() + 1, path);
  reference->smooth();
  EXPECT_EQ((*cells)[0], 0);
  for (int offset = 0; offset < testing::ReferenceFire::size; ++offset) {
    ASSERT_EQ((*cells)[offset + 1], reference->at(offset)) << "offset " << offset;
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, SmoothingMatchesReference,
                         ::testing::Combine(::testing::ValuesIn(patterns),
                                            ::testing::ValuesIn(all_smoothing_paths)),
                         [](const auto& test_case) {
                           return std::string(std::get<0>(test_case.param).name) + "_" +
                                  smoothing_path_name(std::get<1>(test_case.param));
                         });

TEST(SmoothingPaths, PlainIsAlwaysThereAndTheFastestIsAvailable) {
  EXPECT_TRUE(smoothing_path_available(SmoothingPath::plain));
  EXPECT_TRUE(smoothing_path_available(fastest_smoothing_path()));
  for (const SmoothingPath path : all_smoothing_paths) {
    if (smoothing_path_available(path)) {
      EXPECT_GE(static_cast<int>(fastest_smoothing_path()), static_cast<int>(path));
    }
  }
}

#if defined(__x86_64__)
// Every x86-64 processor has SSE2, so the 16-byte path must never be lost
// from this build without notice.
TEST(SmoothingPaths, X86SixtyFourHasTheSixteenBytePath) {
  EXPECT_TRUE(smoothing_path_available(SmoothingPath::simd128));
}
#endif

}  // namespace
}  // namespace bbsad
