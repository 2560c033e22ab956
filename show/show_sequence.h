#pragma once

#include <cstdint>

#include "artwork/colour_table.h"
#include "artwork/picture.h"
#include "artwork/place_picture.h"
#include "artwork/upload_colour_table.h"
#include "fire/fire_field.h"
#include "fire/random_generator.h"
#include "show/display_adapter.h"

namespace bbsad {

// The fire region starts at the first byte of bank 4: row 409, column 384.
inline constexpr std::uint16_t fire_bank = 4;
inline constexpr std::uint16_t fire_word_count = FireField::shown_size / 4;  // 11,520 moves

// How the show ends; the screen is back in text mode in every case.
enum class ShowEnd : std::uint8_t {
  escape,              // Esc was the last key at a stop test
  mode_unavailable,    // the card refused mode 101h
  window_unsupported,  // the card's windows cannot reach every bank through A000h
};

enum class StartUp : std::uint8_t { ready, mode_unavailable, window_unsupported };

// Start-up: mode 101h, the card's window layout, the colour table (the
// fire's ramp and the picture's own colours), the picture, then window A on
// bank 4 for the fire. When the card refuses the
// mode or its windows cannot be used, the screen goes back to text mode and
// nothing is drawn: running on blind would scramble the picture or draw into
// whatever mode is in force.
template <DisplayAdapter A, PicturePieces P>
StartUp start_show(A& adapter, const P& picture, const ColourTable& colours) {
  if (!adapter.set_vbe_mode_101()) {
    adapter.set_text_mode();
    return StartUp::mode_unavailable;
  }
  if (!adapter.read_window_layout()) {
    adapter.set_text_mode();
    return StartUp::window_unsupported;
  }
  upload_colour_table(adapter, colours);
  place_picture(adapter, picture);
  adapter.set_window_position(Window::a, fire_bank);
  return StartUp::ready;
}

// One frame: advance the fire, copy its shown rows into bank 4, wait for a
// fresh retrace, then test the keyboard. True when Esc stops the show.
template <DisplayAdapter A>
bool show_frame(A& adapter, FireField& field, RandomGenerator& random) {
  field.advance(random);
  adapter.write_window(0, field.data(), fire_word_count);
  wait_for_retrace(adapter);
  return adapter.read_keyboard_data() == escape_make_code;
}

template <DisplayAdapter A>
void end_show(A& adapter) {
  adapter.set_text_mode();
}

// The whole show, from the mode set to text mode again. The field and the
// generator carry over from frame to frame and are never reset.
template <DisplayAdapter A, PicturePieces P>
ShowEnd run_show(A& adapter, FireField& field, RandomGenerator& random, const P& picture,
                 const ColourTable& colours) {
  switch (start_show(adapter, picture, colours)) {
    case StartUp::ready:
      break;
    case StartUp::mode_unavailable:
      return ShowEnd::mode_unavailable;
    case StartUp::window_unsupported:
      return ShowEnd::window_unsupported;
  }
  while (!show_frame(adapter, field, random)) {
  }
  end_show(adapter);
  return ShowEnd::escape;
}

}  // namespace bbsad
