/*
 * Reads symbol values from the bytes of a 32-bit little-endian x86 ELF file. read_elf_symbols
 * checks the ELF header, then walks every section header. For each symbol table it collects every
 * symbol with its value through record_at, which bounds-checks each record before copying it. Only
 * after that are the wanted names looked up. Any problem ends the reading with one error message.
 */
#include "adkit/dos_exe/elf_symbols.h"

#include <elf.h>

#include <cstring>
#include <optional>

namespace bbsad::dos {
namespace {

// Copies a record out of the file, or nothing if it would run past the end.
template <class Record>
std::optional<Record> record_at(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
  // Compares against the remaining length rather than adding offset and size, so the check itself
  // cannot overflow.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(Record)) {
    return std::nullopt;
  }
  Record record;
  // memcpy reads the record without relying on the file keeping any alignment.
  std::memcpy(&record, bytes.data() + offset, sizeof record);
  return record;
}

// e_shentsize must equal the record size read here. Otherwise stepping by sizeof(Elf32_Shdr) would
// land between headers.
bool is_x86_elf32(const Elf32_Ehdr& header) {
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == ELFCLASS32 && header.e_ident[EI_DATA] == ELFDATA2LSB &&
         header.e_machine == EM_386 && header.e_shentsize == sizeof(Elf32_Shdr);
}

}  // namespace

ElfSymbols read_elf_symbols(const std::vector<std::uint8_t>& elf,
                            const std::vector<std::string>& wanted) {
  ElfSymbols result;
  const auto header = record_at<Elf32_Ehdr>(elf, 0);
  if (!header || !is_x86_elf32(*header)) {
    result.error = "not a 32-bit little-endian x86 ELF file";
    return result;
  }
  const auto section = [&](std::uint32_t index) {
    // Summed in 64 bits so that a large e_shoff and index cannot wrap round to a small offset.
    return record_at<Elf32_Shdr>(
        elf, std::uint64_t{header->e_shoff} + std::uint64_t{index} * sizeof(Elf32_Shdr));
  };
  for (std::uint32_t index = 0; index < header->e_shnum; ++index) {
    const auto symbols = section(index);
    if (!symbols) {
      result.error = "section header " + std::to_string(index) + " lies past the end of the file";
      return result;
    }
    if (symbols->sh_type != SHT_SYMTAB) {
      continue;
    }
    // sh_link of a symbol table names the section holding its strings.
    const auto names = section(symbols->sh_link);
    if (!names || names->sh_offset > elf.size() || elf.size() - names->sh_offset < names->sh_size) {
      result.error = "the symbol table's string table lies past the end of the file";
      return result;
    }
    const char* const strings = reinterpret_cast<const char*>(elf.data() + names->sh_offset);
    for (std::uint32_t entry = 0; entry < symbols->sh_size / sizeof(Elf32_Sym); ++entry) {
      const auto symbol = record_at<Elf32_Sym>(
          elf, std::uint64_t{symbols->sh_offset} + std::uint64_t{entry} * sizeof(Elf32_Sym));
      // A name offset at or past the string table's end is refused. The name's length is then
      // bounded by the rest of the table, so a name without a terminator cannot run beyond it.
      if (!symbol || symbol->st_name >= names->sh_size) {
        result.error = "symbol " + std::to_string(entry) + " lies past the end of its table";
        return result;
      }
      const char* const name = strings + symbol->st_name;
      const std::size_t length = strnlen(name, names->sh_size - symbol->st_name);
      // emplace keeps the first value when a name repeats, including across several symbol tables.
      // Symbols with no name are stored under the empty string.
      result.values.emplace(std::string(name, length), symbol->st_value);
    }
  }
  // Only the first missing name is reported.
  for (const std::string& name : wanted) {
    if (!result.values.contains(name)) {
      result.error = "the symbol " + name + " is missing";
      return result;
    }
  }
  return result;
}

}  // namespace bbsad::dos
