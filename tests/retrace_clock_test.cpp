#include "platform/emulated/retrace_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/headless/headless_host.h"

namespace bbsad {
namespace {

using namespace retrace_clock;

// Retrace k begins at ceil(k * 10^9 / 60) ns, computed here in 128 bits.
__extension__ using Wide = unsigned __int128;

std::uint64_t exact_start(std::uint64_t k) {
  const Wide product = static_cast<Wide>(k) * ns_per_second;
  return static_cast<std::uint64_t>((product + refreshes_per_second - 1) / refreshes_per_second);
}

// The longest headless run must not take the clock past 64 bits: a product
// k * 10^9 overflowed after about 1.8e10 frames, and the poller then spun
// forever on a clock that went backwards.
TEST(RetraceClock, CountsEveryFrameOfTheLongestRunWithoutOverflow) {
  const std::uint64_t frames[] = {0,
                                  1,
                                  59,
                                  60,
                                  61,
                                  18'446'744'073ULL,
                                  18'446'744'074ULL,
                                  999'999'999'999ULL,
                                  max_frames,
                                  max_frames + 1};
  for (const std::uint64_t k : frames) {
    SCOPED_TRACE(k);
    ASSERT_EQ(retrace_start(k), exact_start(k));
    EXPECT_EQ(retrace_number(retrace_start(k)), k);
    EXPECT_EQ(retrace_number(retrace_start(k) + retrace_ns), k);
    if (k > 0) {
      EXPECT_EQ(retrace_number(retrace_start(k) - 1), k - 1);
    }
    EXPECT_TRUE(in_retrace(retrace_start(k)));
    EXPECT_FALSE(in_retrace(retrace_start(k) + retrace_ns));
    EXPECT_EQ(next_edge(retrace_start(k)), retrace_start(k) + retrace_ns);
    EXPECT_EQ(next_edge(retrace_start(k) + retrace_ns), retrace_start(k + 1));
  }
}

}  // namespace
}  // namespace bbsad
