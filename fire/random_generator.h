#pragma once

#include <cstdint>

namespace bbsad {

// A 32-bit linear congruential generator with a fixed start state, so that
// every run of the show burns through the same sequence of frames.
class RandomGenerator {
 public:
  static constexpr std::uint32_t multiplier = 129;  // state << 7, plus state
  static constexpr std::uint32_t increment = 0x361962E9u;

  // The show always starts from state 0; other states are for tests.
  constexpr RandomGenerator() = default;
  explicit constexpr RandomGenerator(std::uint32_t state) : state_(state) {}

  // Advances the state once and returns (high half of the new state) mod
  // bound, as unsigned 16-bit division. bound must be 1 to 65,535.
  constexpr std::uint16_t next(std::uint16_t bound) {
    state_ = (state_ << 7) + state_ + increment;
    const auto high = static_cast<std::uint16_t>(state_ >> 16);
    return static_cast<std::uint16_t>(high % bound);
  }

  [[nodiscard]] constexpr std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = 0;
};

}  // namespace bbsad
