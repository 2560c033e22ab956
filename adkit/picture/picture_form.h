#pragma once

#include <array>
#include <cstddef>

namespace bbsad::picture_form {

inline constexpr int width = 640;
inline constexpr int height = 480;

struct Band {
  int top, bottom;  // inclusive rows
  [[nodiscard]] constexpr int rows() const { return bottom - top + 1; }
};

// Imported artwork fills rows 0..408, the widest rectangle above the fire
// (row 409 is the fire's from column 384 on).
inline constexpr int artwork_height = 409;

inline constexpr Band title_band{30, 194};
inline constexpr Band middle_band{196, 366};
inline constexpr Band banner_band{379, 403};

// The last four bytes of every 64 KiB bank never reach the screen, so the
// picture keeps them 0: anything drawn there would be lost.
inline constexpr std::size_t bank_size = 65'536;
inline constexpr std::size_t hidden_per_bank = 4;
inline constexpr std::size_t frame_size = static_cast<std::size_t>(width) * height;
inline constexpr std::size_t banks_in_frame = 4;  // bank 4's last bytes lie beyond the frame

constexpr std::array<std::size_t, banks_in_frame * hidden_per_bank> hidden_offsets() {
  std::array<std::size_t, banks_in_frame * hidden_per_bank> offsets{};
  for (std::size_t bank = 0; bank < banks_in_frame; ++bank) {
    for (std::size_t k = 0; k < hidden_per_bank; ++k) {
      offsets[bank * hidden_per_bank + k] = (bank + 1) * bank_size - hidden_per_bank + k;
    }
  }
  return offsets;
}

// The colour indices a picture may use: black, two reds of the fire's ramp,
// and the picture's own reds, blues and greys.
constexpr bool is_allowed_index(int index) {
  return index == 0 || index == 7 || index == 8 || (index >= 194 && index <= 235);
}

}  // namespace bbsad::picture_form
