#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace bbsad::dos {

// Where the program lies in its memory image. The code's segment begins
// code_paragraphs after the load segment (data may come first); entry and
// stack_top are offsets in it, the sizes count from the load segment.
struct ImageLayout {
  std::uint32_t file_bytes = 0;    // the bytes stored in the EXE after its header
  std::uint32_t memory_bytes = 0;  // the whole memory image, the stack included
  std::uint32_t entry = 0;         // the startup code's offset
  std::uint32_t stack_top = 0;     // the initial stack pointer
  std::uint16_t code_paragraphs = 0;
};

// The largest memory image we accept: DOS, its drivers and the PSP need
// the rest of the 640 KiB of conventional memory.
inline constexpr std::uint32_t largest_memory_image = 512 * 1024;
inline constexpr std::size_t mz_header_size = 32;

struct MzHeader {
  std::array<std::uint8_t, mz_header_size> bytes{};
  std::string error;  // empty when the layout can be loaded
};

// An MZ header with no relocations whose code and stack segments are the
// same, so that DOS starts the program with CS = SS.
MzHeader make_mz_header(const ImageLayout& layout);

struct ReadMz {
  ImageLayout layout;  // memory_bytes rounded up to whole paragraphs
  std::string error;   // empty when the bytes start with such a header
};

// The layout of an EXE that make_mz_header could have written, from its
// bytes (at least the header).
ReadMz read_mz_header(const std::uint8_t* bytes, std::size_t size);

}  // namespace bbsad::dos
