// libFuzzer target: any bytes given to the picture reader must come back as
// a usable picture or an error, never a crash, a hang or a bad access.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto picture = std::make_unique<bbsad::Picture>();
  static bbsad::ColourTable colours;
  const bbsad::PictureCheck check =
      bbsad::decode_picture(data, size, "fuzz.png", *picture, colours);
  if (check.ok() != check.error.empty()) __builtin_trap();
  return 0;
}
