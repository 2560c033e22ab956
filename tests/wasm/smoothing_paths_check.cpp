// Every smoothing path this build has, held to the plain reference model:
// built by emscripten with SIMD128 and run by Node.js, it checks the path
// that the browser runs, which no native test can reach.
#include <cstdio>
#include <memory>

#include "fire/fire_field.h"
#include "reference_fire.h"

namespace {

using bbsad::FireField;
using bbsad::RandomGenerator;
using bbsad::SmoothingPath;

// Frames from the start state, every byte compared after each frame.
bool matches_reference(SmoothingPath path, int frames) {
  auto field = std::make_unique<FireField>();
  auto reference = std::make_unique<bbsad::testing::ReferenceFire>();
  RandomGenerator random;
  RandomGenerator reference_random;
  for (int frame = 1; frame <= frames; ++frame) {
    field->advance(random, path);
    reference->advance(reference_random);
    for (int offset = 0; offset < bbsad::testing::ReferenceFire::size; ++offset) {
      if ((*field)[static_cast<std::size_t>(offset)] != reference->at(offset)) {
        std::printf("%s: frame %d differs at offset %d\n", bbsad::smoothing_path_name(path), frame,
                    offset);
        return false;
      }
    }
  }
  return true;
}

// Bytes up to 255 everywhere: the largest folded sums.
bool matches_reference_on_bright_field(SmoothingPath path) {
  auto reference = std::make_unique<bbsad::testing::ReferenceFire>();
  for (int offset = 0; offset < bbsad::testing::ReferenceFire::size; ++offset) {
    reference->at(offset) = static_cast<std::uint8_t>(255 - (offset * 7) % 9);
  }
  auto cells = std::make_unique<decltype(reference->cells)>(reference->cells);
  bbsad::smooth_field(cells->data() + 1, path);
  reference->smooth();
  return *cells == reference->cells;
}

}  // namespace

int main() {
  int passed = 0;
  int failed = 0;
  bool vector_path_seen = false;
  for (const SmoothingPath path : bbsad::all_smoothing_paths) {
    if (!bbsad::smoothing_path_available(path)) continue;
    vector_path_seen = vector_path_seen || path != SmoothingPath::plain;
    for (const bool ok : {matches_reference(path, 2000), matches_reference_on_bright_field(path)}) {
      ok ? ++passed : ++failed;
    }
    std::printf("%s checked\n", bbsad::smoothing_path_name(path));
  }
  if (!vector_path_seen) {
    std::printf("no vector path in this build: was it built with SIMD128?\n");
    ++failed;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
