// The C++ entry of BBSAD.EXE; the startup code calls it with the segments
// and the stack set up, and ends the program with its return code.
#include "artwork/picture.h"
#include "platform/dos/dos_adapter.h"
#include "platform/dos/real_mode.h"
#include "show/show_sequence.h"
#include "show/window_problem_text.h"

namespace {

// Zero as stored in the program image; nothing initialises them at run time.
bbsad::FireField field;
bbsad::RandomGenerator random_generator;

// Static, so the block the card fills with its mode information is in near data.
bbsad::dos::DosAdapter adapter;

constexpr char mode_unavailable_message[] =
    "bbsad: VBE mode 101h (640x480, 256 colours) is not available";
constexpr char line_end[] = "\r\n";

void write_line(const char* text, std::size_t length) {
  bbsad::dos::write_standard_output(text, static_cast<std::uint16_t>(length));
  bbsad::dos::write_standard_output(line_end, sizeof line_end - 1);
}

}  // namespace

extern "C" int bbsad_dos_main() {
  switch (bbsad::run_show(adapter, field, random_generator, bbsad::built_in_picture,
                          bbsad::built_in_colour_table)) {
    case bbsad::ShowEnd::escape:
      return 0;
    case bbsad::ShowEnd::mode_unavailable:
      write_line(mode_unavailable_message, sizeof mode_unavailable_message - 1);
      return 1;
    case bbsad::ShowEnd::window_unsupported:
      break;
  }
  const bbsad::BankWindows& windows = adapter.bank_windows();
  const bbsad::MessageText text =
      bbsad::window_problem_text(windows.problem(), windows.information());
  write_line(text.data(), text.size());
  return 1;
}
