#pragma once

#include <cstdint>

namespace bbsad {

// The card's vertical retrace: 60 refreshes a second, retrace k beginning at
// ceil(k * 10^9 / 60) ns and lasting two scan lines of 525.
namespace retrace_clock {

inline constexpr std::uint64_t ns_per_second = 1'000'000'000;
inline constexpr std::uint64_t refreshes_per_second = 60;
inline constexpr std::uint64_t retrace_ns = ns_per_second * 2 / (refreshes_per_second * 525);

// Whole seconds and the rest apart, so that no product leaves 64 bits
// before the nanoseconds themselves would (after about 584 years).
constexpr std::uint64_t retrace_start(std::uint64_t k) {
  const std::uint64_t seconds = k / refreshes_per_second;
  const std::uint64_t rest = k % refreshes_per_second;
  return seconds * ns_per_second +
         (rest * ns_per_second + refreshes_per_second - 1) / refreshes_per_second;
}

// The number of the last retrace that began at or before t.
constexpr std::uint64_t retrace_number(std::uint64_t t) {
  std::uint64_t k = t / ns_per_second * refreshes_per_second +
                    t % ns_per_second * refreshes_per_second / ns_per_second;
  while (retrace_start(k + 1) <= t) ++k;
  while (k > 0 && retrace_start(k) > t) --k;
  return k;
}

constexpr bool in_retrace(std::uint64_t t) {
  return t < retrace_start(retrace_number(t)) + retrace_ns;
}

// When bit 3 of input status register 1 next changes after t.
constexpr std::uint64_t next_edge(std::uint64_t t) {
  const std::uint64_t k = retrace_number(t);
  const std::uint64_t end = retrace_start(k) + retrace_ns;
  return t < end ? end : retrace_start(k + 1);
}

}  // namespace retrace_clock
}  // namespace bbsad
