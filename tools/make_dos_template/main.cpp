// bbsad-make-dos-template LINKED.elf IMAGE.bin TEMPLATE.exe
//
// Puts an MZ header in front of the flat binary that objcopy made from the
// linked program: the template that bbsad-make-dos-exe puts a picture in
// front of. The layout comes from the linker script's symbols: the entry
// (_start), the stack top and the end of the memory image.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adkit/dos_exe/elf_symbols.h"
#include "adkit/dos_exe/mz_header.h"
#include "adkit/install/tool_version.h"
#include "platform/files/atomic_file.h"

namespace {

// Printed for -h, --help, or on stderr before exit status 2 when there are not exactly three
// operands.
constexpr const char* usage =
    "Usage: bbsad-make-dos-template LINKED.elf IMAGE.bin TEMPLATE.exe\n"
    "\n"
    "Puts an MZ header in front of IMAGE.bin, the flat binary objcopy made from\n"
    "LINKED.elf, the DOS program linked by the build: the template, a DOS\n"
    "program with no picture, that bbsad-make-dos-exe puts a picture in front of.\n"
    "The entry, the stack and the memory image's end are LINKED.elf's symbols\n"
    "_start, __stack_top and __image_end.\n"
    "\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and the licence, and exit\n";

// Reads the whole file as bytes. Reaching the end sets eof and fail on the stream, which is not an
// error here, so only bad() counts as a failed read after opening.
bool read_file(const char* path, std::vector<std::uint8_t>& bytes) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return !stream.bad();
}

int fail(const std::string& message) {
  std::fprintf(stderr, "bbsad-make-dos-template: %s\n", message.c_str());
  return 1;
}

}  // namespace

// -h, --help and --version count only as the first argument, and are checked before the operand
// count so that each works alone.
int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    return bbsad::print_tool_text("bbsad-make-dos-template", usage);
  }
  if (first == "--version") {
    return bbsad::print_tool_version("bbsad-make-dos-template", bbsad::ToolLicence::mit);
  }
  if (argc != 4) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::vector<std::uint8_t> elf;
  std::vector<std::uint8_t> image;
  if (!read_file(argv[1], elf)) {
    return fail(std::string("cannot read ") + argv[1]);
  }
  if (!read_file(argv[2], image)) {
    return fail(std::string("cannot read ") + argv[2]);
  }
  // Once symbols.error is empty, the three values.at calls below rely on all three names having
  // been found; at would throw otherwise.
  const auto symbols = bbsad::dos::read_elf_symbols(elf, {"_start", "__stack_top", "__image_end"});
  if (!symbols.error.empty()) {
    return fail(std::string(argv[1]) + ": " + symbols.error);
  }
  // Refused before the header is made, with the size in the message.
  if (image.size() > bbsad::dos::largest_memory_image) {
    return fail(std::string(argv[2]) + " of " + std::to_string(image.size()) +
                " bytes does not fit conventional memory");
  }
  // The file size comes from the flat binary, and the memory end, entry and stack top come from
  // the ELF symbols. make_mz_header turns these into the header or an error.
  bbsad::dos::ImageLayout layout;
  layout.file_bytes = static_cast<std::uint32_t>(image.size());
  layout.memory_bytes = symbols.values.at("__image_end");
  layout.entry = symbols.values.at("_start");
  layout.stack_top = symbols.values.at("__stack_top");
  const bbsad::dos::MzHeader header = bbsad::dos::make_mz_header(layout);
  if (!header.error.empty()) {
    return fail(header.error);
  }
  // The header and the image go into one atomic write. && stops at a short header write, so the
  // image is not written after it.
  const std::string error = bbsad::write_file_atomically(argv[3], [&](std::FILE* out) {
    return std::fwrite(header.bytes.data(), 1, header.bytes.size(), out) == header.bytes.size() &&
           std::fwrite(image.data(), 1, image.size(), out) == image.size();
  });
  if (!error.empty()) {
    return fail(error);
  }
  return 0;
}
