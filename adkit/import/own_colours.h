#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bbsad {

// A picture in colours of its own: up to 64 chosen for palette entries
// 192..255, every pixel mapped to the best of those and of the fire's ramp.
struct OwnColourPicture {
  std::vector<std::uint8_t> indices;      // 640 x 480, row after row
  std::array<std::uint8_t, 768> palette;  // 8-bit RGB; 0..191 the fire's ramp
  std::string error;                      // empty on success
};

// rgb is the 640 x 409 area above the fire. The rest of the frame and the
// four never-shown bytes of each bank are index 0 (black).
OwnColourPicture choose_own_colours(const std::vector<std::uint8_t>& rgb, bool dither);

}  // namespace bbsad
