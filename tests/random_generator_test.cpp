/*
 * Pins RandomGenerator to fixed results from its default-constructed state: the state after each
 * draw, the first twelve draws with bound 20, and how a bound of 65535 turns the new state into a
 * draw. The last test builds a seed from a chosen successor state, so it can reach the one high
 * half where a bound of 65535 gives 0.
 */
#include "fire/random_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bbsad {
namespace {

// Each call to next() moves the state once, so the state is read after every draw rather than only
// at the end.
TEST(RandomGenerator, FirstStatesFromZero) {
  RandomGenerator random;
  std::vector<std::uint32_t> states;
  for (int i = 0; i < 4; ++i) {
    random.next(20);
    states.push_back(random.state());
  }
  EXPECT_EQ(states, (std::vector<std::uint32_t>{0x361962E9, 0x78E43A52, 0x211AC63B, 0xE49746A4}));
}

TEST(RandomGenerator, FirstTwelveSeedHeats) {
  RandomGenerator random;
  std::vector<int> draws;
  for (int i = 0; i < 12; ++i) draws.push_back(random.next(20));
  EXPECT_EQ(draws, (std::vector<int>{9, 8, 14, 19, 15, 15, 3, 17, 1, 13, 10, 7}));
}

TEST(RandomGenerator, BoundOf65535IsTheHighHalfExceptAtItsTop) {
  RandomGenerator random;
  for (int i = 0; i < 100'000; ++i) {
    const std::uint32_t before = random.state();
    const std::uint16_t drawn = random.next(65'535);
    const std::uint16_t high = static_cast<std::uint16_t>(random.state() >> 16);
    // The draw is the high 16 bits of the state reached by this call, except that a high half of
    // 65535 draws 0; the loop covers 100,000 successive states, and the message names the state
    // that failed.
    ASSERT_EQ(drawn, high == 65'535 ? 0 : high) << "from state " << before;
  }
}

TEST(RandomGenerator, HighHalfOf65535DrawsZero) {
  // Find a state whose successor has the high half FFFFh: s*129 + inc = FFFFxxxx.
  // 129 is odd, so it has an inverse mod 2^32.
  std::uint32_t inverse = 1;
  // Each pass of this Newton step doubles the number of correct low bits of the inverse of 129;
  // the start value 1 is already right modulo 128, because 129 leaves 1 there, so five passes are
  // more than enough for 32 bits.
  for (int i = 0; i < 5; ++i) inverse *= 2 - 129 * inverse;
  const std::uint32_t target = 0xFFFF1234u;
  // Subtracting the increment and multiplying by the inverse undoes one step, so the next step
  // lands exactly on target.
  RandomGenerator random((target - RandomGenerator::increment) * inverse);
  EXPECT_EQ(random.next(65'535), 0);
  EXPECT_EQ(random.state(), target);
}

}  // namespace
}  // namespace bbsad
