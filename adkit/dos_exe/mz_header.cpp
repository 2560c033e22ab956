/*
 * Writes and reads the 32-byte DOS EXE header for one restricted form: no relocations, a
 * two-paragraph header, and code and stack in one segment. make_mz_header validates an ImageLayout
 * with check, then fills the fields as little-endian words. read_mz_header accepts only headers of
 * that form and recovers the layout. A layout that is read, adjusted and written again therefore
 * keeps its form.
 */
#include "adkit/dos_exe/mz_header.h"

namespace bbsad::dos {
namespace {

constexpr std::uint32_t page_size = 512;
constexpr std::uint32_t paragraph_size = 16;
// Offsets within one real-mode segment stay below this.
constexpr std::uint32_t segment_size = 65'536;

void put_word(MzHeader& header, std::size_t offset, std::uint32_t value) {
  header.bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  header.bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Returns the first problem found, or empty when the layout can be loaded.
std::string check(const ImageLayout& layout) {
  if (layout.file_bytes == 0) {
    return "the program image is empty";
  }
  if (layout.memory_bytes < layout.file_bytes) {
    return "the memory image (" + std::to_string(layout.memory_bytes) +
           " bytes) is smaller than the binary (" + std::to_string(layout.file_bytes) + " bytes)";
  }
  if (layout.memory_bytes > largest_memory_image) {
    return "the memory image of " + std::to_string(layout.memory_bytes) +
           " bytes does not fit conventional memory (at most " +
           std::to_string(largest_memory_image) + ")";
  }
  const std::uint32_t code_start = std::uint32_t{layout.code_paragraphs} * paragraph_size;
  // The entry must fall on stored bytes, not in the memory image's unstored tail. With code at
  // paragraph 4 (byte 64) and 1000 file bytes, the entry must be below 936.
  if (code_start + layout.entry >= layout.file_bytes || layout.entry >= segment_size) {
    return "the entry point " + std::to_string(layout.entry) +
           " is not in the first 64 KiB of the code";
  }
  // The stack pointer must be even, nonzero and no further than the end of memory. It is counted
  // from the code segment because SS equals CS.
  if (layout.stack_top == 0 || layout.stack_top % 2 != 0 || layout.stack_top >= segment_size ||
      code_start + layout.stack_top > layout.memory_bytes) {
    return "the stack top " + std::to_string(layout.stack_top) +
           " is not an even offset inside the first 64 KiB of the code's memory";
  }
  return {};
}

}  // namespace

MzHeader make_mz_header(const ImageLayout& layout) {
  MzHeader header;
  header.error = check(layout);
  if (!header.error.empty()) {
    return header;
  }
  const std::uint32_t file_size = mz_header_size + layout.file_bytes;
  // The memory beyond the stored bytes that DOS must supply.
  const std::uint32_t extra = layout.memory_bytes - layout.file_bytes;
  put_word(header, 0x00, 'M' | ('Z' << 8));
  put_word(header, 0x02, file_size % page_size);                    // bytes in the last page
  // For a 1000-byte file this gives 488 bytes in the last page and 2 pages.
  put_word(header, 0x04, (file_size + page_size - 1) / page_size);  // pages, the last one partial
  put_word(header, 0x06, 0);                                        // relocations
  put_word(header, 0x08, mz_header_size / paragraph_size);          // header paragraphs
  // Rounded up, so read_mz_header returns memory_bytes as file_bytes plus whole paragraphs.
  put_word(header, 0x0A, (extra + paragraph_size - 1) / paragraph_size);  // minimum extra memory
  // 0xFFFF asks DOS for as much memory as it can give.
  put_word(header, 0x0C, 0xFFFF);                                         // maximum extra memory
  put_word(header, 0x0E, layout.code_paragraphs);  // SS, from the load segment
  put_word(header, 0x10, layout.stack_top);        // SP
  put_word(header, 0x12, 0);                       // checksum, unused
  put_word(header, 0x14, layout.entry);            // IP
  put_word(header, 0x16, layout.code_paragraphs);  // CS, from the load segment
  // Points just past the 28 bytes of fields. With no relocations nothing is read there.
  put_word(header, 0x18, 0x1C);                    // relocation table offset
  put_word(header, 0x1A, 0);                       // overlay number
  return header;
}

ReadMz read_mz_header(const std::uint8_t* bytes, std::size_t size) {
  ReadMz read;
  constexpr auto header_bytes = static_cast<std::uint32_t>(mz_header_size);
  constexpr std::uint32_t header_paragraphs = header_bytes / paragraph_size;
  const auto word = [&](std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset] | bytes[offset + 1] << 8);
  };
  if (size < mz_header_size || word(0x00) != ('M' | ('Z' << 8))) {
    read.error = "not a DOS program (no MZ header)";
    return read;
  }
  const std::uint32_t pages = word(0x04);
  const std::uint32_t last_page = word(0x02);
  // Reverses the page fields: 2 pages with 488 bytes in the last give 1024 - 24 = 1000 bytes. A
  // last-page count of 0 means a full last page.
  const std::uint32_t file_size = pages * page_size - (last_page == 0 ? 0 : page_size - last_page);
  // Refuses anything make_mz_header would not write, including a header whose SS differs from CS.
  if (word(0x06) != 0 || word(0x08) != header_paragraphs || word(0x0E) != word(0x16) ||
      pages == 0 || file_size <= header_bytes) {
    read.error = "an MZ header of another kind (relocations, header size or segments)";
    return read;
  }
  // The size includes the header. The whole file must be present, since its stored bytes are
  // copied out later.
  if (file_size > size) {
    read.error = "the file is shorter than its MZ header says (" + std::to_string(size) + " of " +
                 std::to_string(file_size) + " bytes)";
    return read;
  }
  read.layout.file_bytes = file_size - header_bytes;
  // Minimum extra memory is counted in paragraphs, so memory_bytes comes back as a multiple of 16
  // above file_bytes.
  read.layout.memory_bytes = read.layout.file_bytes + word(0x0A) * paragraph_size;
  read.layout.entry = word(0x14);
  read.layout.stack_top = word(0x10);
  read.layout.code_paragraphs = static_cast<std::uint16_t>(word(0x16));
  return read;
}

}  // namespace bbsad::dos
