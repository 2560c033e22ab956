#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adkit/description/ad_description.h"

namespace bbsad {

struct Advertisement {
  std::vector<std::uint8_t> indices;  // 640x480 colour indices, row after row
  std::vector<std::string> notes;     // what the sysop may want to know
  std::vector<std::string> warnings;  // what will not show as drawn
  std::string error;                  // empty when the picture was made
};

// Draws the whole picture that the description asks for: the dripping
// title, the skull between the two side blocks, and the banner, each in
// its own rows and every other pixel index 0. An element that would cover
// a pixel that never shows is nudged clear of it by a few pixels.
Advertisement draw_advertisement(const AdDescription& ad, const std::string& source_name);

}  // namespace bbsad
