#pragma once

// A deliberately plain model of one fire frame, written straight from the
// description with array indices and a separate slot for the byte before
// offset 0. Fast paths of FireField are checked against it.

#include <array>
#include <cstdint>

#include "fire/random_generator.h"

namespace bbsad::testing {

struct ReferenceFire {
  static constexpr int size = 47'361;
  // cells[0] is the position before offset 0; offset i is cells[i + 1].
  std::array<std::uint8_t, size + 1> cells{};

  std::uint8_t& at(int offset) { return cells[static_cast<std::size_t>(offset + 1)]; }

  void advance(RandomGenerator& random) {
    for (int c = 0; c < 640; ++c) at(46'080 + c) = static_cast<std::uint8_t>(random.next(20));
    for (int s = 0; s < 8; ++s) {
      const int base = 45'440 + random.next(640);
      random.next(65'535);
      at(base + 0) = 170;
      at(base + 2) = 170;
      at(base + 4) = 220;
      at(base + 6) = 220;
      at(base + 48) = 130;
      at(base + 1) = at(base + 3) = at(base + 5) = at(base + 7) = at(base + 49) = 0;
    }
    for (int i = 640; i < 46'080; ++i) at(i - 640) = at(i);
    smooth();
  }

  void smooth() {
    for (int i = 640; i <= 46'719; ++i) {
      const int sum = at(i - 641) + at(i - 640) + at(i - 639) + at(i - 1) + at(i + 1) +
                      at(i + 639) + at(i + 640) + at(i + 641);
      at(i) = static_cast<std::uint8_t>(sum / 8);
    }
  }
};

}  // namespace bbsad::testing
