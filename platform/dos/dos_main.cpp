// The C++ entry of BBSAD.EXE; the startup code calls it with the segments
// and the stack set up and the zero-initialised data cleared, and ends the
// program with its return code.
#include "artwork/colour_table.h"
#include "platform/dos/compressed_picture.h"
#include "platform/dos/dos_adapter.h"
#include "platform/dos/real_mode.h"
#include "show/show_sequence.h"
#include "show/window_problem_text.h"

// From the startup code: the PSP's segment, as DOS passed it. The picture
// starts on the paragraph after the PSP, where DOS loaded the EXE's image.
extern "C" std::uint16_t bbsad_psp_segment;
// From the linker script: the 64 KiB just past the program's own segment.
extern "C" std::uint8_t bbsad_decompression_buffer[];

// The fire field. Before the first frame its storage also holds the picture
// decoder's tables (lzma_decoder.S), which finds it by this name.
extern "C" {
bbsad::FireField bbsad_fire_field;
}

namespace {

bbsad::FireField& field = bbsad_fire_field;
bbsad::RandomGenerator random_generator;
bbsad::ColourTable colours;
bbsad::dos::CompressedPicture picture;

// Static, so the block the card fills with its mode information is in near data.
bbsad::dos::DosAdapter adapter;

constexpr std::uint16_t psp_paragraphs = 0x10;
constexpr std::uint16_t psp_memory_end = 2;  // the first segment past the program's memory
constexpr std::uint16_t buffer_paragraphs = 0x1000;

constexpr char mode_unavailable_message[] =
    "bbsad: VBE mode 101h (640x480, 256 colours) is not available";
constexpr char memory_message[] = "bbsad: not enough conventional memory";
constexpr char line_end[] = "\r\n";

void write_line(const char* text, std::size_t length) {
  bbsad::dos::write_standard_output(text, static_cast<std::uint16_t>(length));
  bbsad::dos::write_standard_output(line_end, sizeof line_end - 1);
}

// The EXE's header asks for the buffer as its minimum allocation, which
// DOS grants or refuses to load the program; a loader may still give less.
bool buffer_granted() {
  std::uint16_t memory_end = 0;
  bbsad::dos::copy_bytes({bbsad_psp_segment, psp_memory_end}, bbsad::dos::far_pointer(&memory_end),
                         sizeof memory_end);
  const bbsad::dos::FarPointer buffer = bbsad::dos::far_pointer(bbsad_decompression_buffer);
  return buffer.offset == 0 && memory_end >= buffer.segment + buffer_paragraphs;
}

}  // namespace

extern "C" int bbsad_dos_main() {
  if (!buffer_granted()) {
    write_line(memory_message, sizeof memory_message - 1);
    return 1;
  }
  picture.open({static_cast<std::uint16_t>(bbsad_psp_segment + psp_paragraphs), 0},
               bbsad_decompression_buffer);
  picture.colours(colours);
  switch (bbsad::run_show(adapter, field, random_generator, picture, colours)) {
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
