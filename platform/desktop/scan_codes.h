#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>

namespace bbsad {

// A key as the keyboard controller would deliver it in scan-code set 1:
// the make code, preceded by E0h for the extended keys. code 0: no such key.
struct SetOneKey {
  std::uint8_t code = 0;
  bool extended = false;
};

SetOneKey set_one_key(SDL_Scancode scancode);

}  // namespace bbsad
