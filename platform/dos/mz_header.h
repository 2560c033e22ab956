#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace bbsad::dos {

// Where the linked program lies, as offsets from its load segment.
struct ImageLayout {
  std::uint32_t file_bytes = 0;    // the bytes stored in the EXE after its header
  std::uint32_t memory_bytes = 0;  // the whole memory image, the stack included
  std::uint32_t entry = 0;         // the startup code's offset
  std::uint32_t stack_top = 0;     // the initial stack pointer
};

// The largest memory image we accept: DOS, its drivers and the PSP need
// the rest of the 640 KiB of conventional memory.
inline constexpr std::uint32_t largest_memory_image = 512 * 1024;
inline constexpr std::size_t mz_header_size = 32;

struct MzHeader {
  std::array<std::uint8_t, mz_header_size> bytes{};
  std::string error;  // empty when the layout can be loaded
};

// An MZ header with no relocations whose code and stack segments are both
// the load segment, so that DOS starts the program with CS = SS.
MzHeader make_mz_header(const ImageLayout& layout);

}  // namespace bbsad::dos
