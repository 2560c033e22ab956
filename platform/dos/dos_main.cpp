// The C++ entry of BBSAD.EXE; the startup code calls it with the segments
// and the stack set up, and ends the program with its return code.
#include "artwork/picture.h"
#include "platform/dos/dos_adapter.h"
#include "platform/dos/real_mode.h"
#include "show/show_sequence.h"

namespace {

// Zero as stored in the program image; nothing initialises them at run time.
bbsad::FireField field;
bbsad::RandomGenerator random_generator;

constexpr char mode_unavailable_message[] =
    "bbsad: VBE mode 101h (640x480, 256 colours) is not available\r\n";

}  // namespace

extern "C" int bbsad_dos_main() {
  bbsad::dos::DosAdapter adapter;
  if (bbsad::run_show(adapter, field, random_generator, bbsad::built_in_picture,
                      bbsad::built_in_colour_table) == bbsad::ShowEnd::mode_unavailable) {
    bbsad::dos::write_standard_output(mode_unavailable_message,
                                      sizeof mode_unavailable_message - 1);
    return 1;
  }
  return 0;
}
