#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/emulated/show_session.h"

namespace bbsad::testing {

inline const Artwork built_in_artwork{built_in_picture, built_in_colour_table};

// Runs the show on a virtual clock to frame `last`, handing each frame's card to `take`.
void run_show_frames(std::uint64_t last,
                     const std::function<void(const EmulatedAdapter&, std::uint64_t)>& take,
                     Artwork artwork = built_in_artwork);

}  // namespace bbsad::testing
