/*
 * Tests FireField::advance on every smoothing path, skipping paths this machine cannot run. It
 * checks fixed checkpoints after the first frames, bounds over 600 frames, and a byte-for-byte
 * match with a plain reference model. spark_columns_of_frame replays the generator draws of one
 * frame, so tests can predict spark columns and search for a start state.
 */
#include "fire/fire_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "reference_fire.h"

namespace bbsad {
namespace {

constexpr std::size_t row = FireField::row_length;

// Uses up one frame's draws on the given generator: one draw below 20 for each of 640 columns,
// then eight pairs of a column below 640 and a draw below 65,535. Only the columns are kept.
std::vector<int> spark_columns_of_frame(RandomGenerator& random) {
  for (int c = 0; c < 640; ++c) random.next(20);
  std::vector<int> columns;
  for (int s = 0; s < 8; ++s) {
    columns.push_back(random.next(640));
    random.next(65'535);
  }
  return columns;
}

std::vector<std::uint8_t> bytes_of(const FireField& field) {
  return {field.data(), field.data() + FireField::size};
}

TEST(FireField, FirstFramesDrawInTheDescribedOrder) {
  RandomGenerator random;
  EXPECT_EQ(spark_columns_of_frame(random),
            (std::vector<int>{258, 394, 201, 19, 568, 11, 94, 387}));
  // advance leaves the generator in this same state after one frame, which ties these replayed
  // draws to the real ones.
  EXPECT_EQ(random.state(), 0xA37A7110u);
  EXPECT_EQ(spark_columns_of_frame(random), (std::vector<int>{9, 462, 346, 1, 19, 484, 196, 262}));
  EXPECT_EQ(random.state(), 0x92B16220u);
}

// The checkpoints hold whichever path smooths.
class FireFieldOnEveryPath : public ::testing::TestWithParam<SmoothingPath> {
 protected:
  void SetUp() override {
    // Skipping in SetUp skips the test body for that path.
    if (!smoothing_path_available(GetParam())) GTEST_SKIP() << "this machine cannot run that path";
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, FireFieldOnEveryPath, ::testing::ValuesIn(all_smoothing_paths),
                         [](const auto& test_case) {
                           return std::string(smoothing_path_name(test_case.param));
                         });

TEST_P(FireFieldOnEveryPath, FirstFrameSumMaximumAndState) {
  auto field = std::make_unique<FireField>();
  RandomGenerator random;
  field->advance(random, GetParam());
  const auto bytes = bytes_of(*field);
  EXPECT_EQ(std::accumulate(bytes.begin(), bytes.end(), 0), 16'798);
  EXPECT_EQ(*std::max_element(bytes.begin(), bytes.end()), 105);
  EXPECT_EQ(random.state(), 0xA37A7110u);
  field->advance(random, GetParam());
  EXPECT_EQ(random.state(), 0x92B16220u);
}

// Over the first 600 frames: the flames stay below row 22 and under 127,
// the zero row stays zero, and row 0 is last frame's smoothed row 1.
TEST_P(FireFieldOnEveryPath, SixHundredFramesKeepTheirBounds) {
  auto field = std::make_unique<FireField>();
  RandomGenerator random;
  // Starts at zero, so row 0 of the first frame must be zero.
  std::vector<std::uint8_t> previous_row_1(row, 0);
  for (int frame = 1; frame <= 600; ++frame) {
    field->advance(random, GetParam());
    const auto bytes = bytes_of(*field);
    // Row 0 of each frame must equal row 1 of the frame before.
    ASSERT_TRUE(std::equal(previous_row_1.begin(), previous_row_1.end(), bytes.begin()))
        << "frame " << frame;
    previous_row_1.assign(bytes.begin() + row, bytes.begin() + 2 * row);
    ASSERT_LE(*std::max_element(bytes.begin(), bytes.begin() + FireField::visible_size), 126)
        << "frame " << frame;
    ASSERT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 22 * row, [](int b) { return b == 0; }))
        << "frame " << frame;
    // Everything from the zero row to the end of the field stays zero.
    ASSERT_TRUE(std::all_of(bytes.begin() + FireField::zero_row_offset, bytes.end(),
                            [](int b) { return b == 0; }))
        << "frame " << frame;
    ASSERT_EQ(field->byte_before_start(), 0);
  }
}

// A generator state whose first frame stamps its first spark at column 639:
// the spark then reaches the seed row's first seven bytes and offsets
// 46,127 and 46,128 beyond it.
RandomGenerator generator_with_spark_at_639() {
  // Tries seeds 1, 2, … in turn. It returns a copy taken before the probe used up the frame's
  // draws, so a fresh field starts from exactly that state.
  for (std::uint32_t seed = 1;; ++seed) {
    RandomGenerator probe(seed * 0x9E3779B9u);
    const RandomGenerator start = probe;
    if (spark_columns_of_frame(probe).front() == 639) return start;
  }
}

struct ReferenceCase {
  const char* name;
  RandomGenerator start;
  int frames;
};

void PrintTo(const ReferenceCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

// Every smoothing path is held to the plain reference model frame by frame,
// so the paths also agree with each other.
class FireFieldMatchesReference
    : public ::testing::TestWithParam<std::tuple<ReferenceCase, SmoothingPath>> {};

TEST_P(FireFieldMatchesReference, ByteForByteEveryFrame) {
  const auto& [start, path] = GetParam();
  if (!smoothing_path_available(path)) GTEST_SKIP() << "this machine cannot run that path";
  auto field = std::make_unique<FireField>();
  auto reference = std::make_unique<testing::ReferenceFire>();
  RandomGenerator random = start.start;
  RandomGenerator reference_random = start.start;
  for (int frame = 1; frame <= start.frames; ++frame) {
    field->advance(random, path);
    reference->advance(reference_random);
    // The reference holds one more leading cell than the field's data, so the comparison starts at
    // its second cell.
    ASSERT_TRUE(std::equal(reference->cells.begin() + 1, reference->cells.end(), field->data()))
        << "frame " << frame;
    // Equal states mean the path and the reference used the same number of draws.
    ASSERT_EQ(random.state(), reference_random.state());
  }
}

// Every start is run on every path. Test names join the start's name and the path's name.
INSTANTIATE_TEST_SUITE_P(
    Starts, FireFieldMatchesReference,
    ::testing::Combine(::testing::Values(ReferenceCase{"from_zero", RandomGenerator{}, 2000},
                                         ReferenceCase{"spark_at_639",
                                                       generator_with_spark_at_639(), 50}),
                       ::testing::ValuesIn(all_smoothing_paths)),
    [](const auto& test_case) {
      return std::string(std::get<0>(test_case.param).name) + "_" +
             smoothing_path_name(std::get<1>(test_case.param));
    });

}  // namespace
}  // namespace bbsad
