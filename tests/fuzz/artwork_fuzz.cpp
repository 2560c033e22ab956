// libFuzzer target: any bytes given as artwork to bbsad-make-picture --from
// must come back as the 640x409 area in RGB or an error, never a crash, a
// hang, a bad access, or more memory than the artwork limits allow (the
// runner's -rss_limit_mb).
#include <cstddef>
#include <cstdint>

#include "adkit/import/fitted_artwork.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bbsad::Fit fit = size % 2 == 0 ? bbsad::Fit::whole : bbsad::Fit::fill;
  const bbsad::FittedArtwork art = bbsad::fit_artwork_bytes(data, size, "fuzz", fit);
  if (art.error.empty() != (art.rgb.size() == std::size_t{640} * 409 * 3)) __builtin_trap();
  return 0;
}
