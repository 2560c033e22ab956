/*
 * Tests read_elf_symbols against little-endian 32-bit i386 ELF images that elf_with builds in
 * memory. It lays the symbols, then their names, then three section headers end to end, with no
 * alignment padding. The tests check that wanted names map to their values and that a missing name
 * is reported by name. They also check that a 64-bit class or a two-byte file is refused, and that
 * a section header or a name offset running past the file's end is an error.
 */
#include "adkit/dos_exe/elf_symbols.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>

namespace bbsad::dos {
namespace {

// A minimal linked ELF file: header, the symbol and string tables, and the
// section headers (null, .symtab, .strtab) at the end.
std::vector<std::uint8_t> elf_with(const std::vector<std::pair<std::string, std::uint32_t>>& defs) {
  // The string table starts with a NUL, so offset 0 is the empty name that the null symbol's
  // st_name of 0 points at.
  std::string strings(1, '\0');
  std::vector<Elf32_Sym> symbols(1);  // entry 0 is the null symbol
  for (const auto& [name, value] : defs) {
    Elf32_Sym symbol{};
    // Each name's offset is the table's length before it is appended: for {"_start",
    // "__stack_top"} they are 1 and 8.
    symbol.st_name = static_cast<Elf32_Word>(strings.size());
    symbol.st_value = value;
    symbols.push_back(symbol);
    strings += name;
    strings += '\0';
  }
  Elf32_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS32;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_machine = EM_386;
  header.e_shentsize = sizeof(Elf32_Shdr);
  header.e_shnum = 3;
  const std::size_t symbols_at = sizeof header;
  const std::size_t strings_at = symbols_at + symbols.size() * sizeof(Elf32_Sym);
  // The section headers go straight after the strings, so their offset is not aligned.
  header.e_shoff = static_cast<Elf32_Off>(strings_at + strings.size());
  Elf32_Shdr sections[3]{};
  sections[1].sh_type = SHT_SYMTAB;
  sections[1].sh_offset = static_cast<Elf32_Off>(symbols_at);
  sections[1].sh_size = static_cast<Elf32_Word>(symbols.size() * sizeof(Elf32_Sym));
  // sh_link names section 2 as the string table holding the symbols' names.
  sections[1].sh_link = 2;
  sections[2].sh_type = SHT_STRTAB;
  sections[2].sh_offset = static_cast<Elf32_Off>(strings_at);
  sections[2].sh_size = static_cast<Elf32_Word>(strings.size());

  std::vector<std::uint8_t> bytes(header.e_shoff + sizeof sections);
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + symbols_at, symbols.data(), symbols.size() * sizeof(Elf32_Sym));
  std::memcpy(bytes.data() + strings_at, strings.data(), strings.size());
  std::memcpy(bytes.data() + header.e_shoff, sections, sizeof sections);
  return bytes;
}

TEST(ElfSymbols, FindsTheValuesOfTheWantedSymbols) {
  const auto found =
      read_elf_symbols(elf_with({{"_start", 0}, {"__stack_top", 0xD0C0}, {"__image_end", 0x60000}}),
                       {"_start", "__stack_top", "__image_end"});
  ASSERT_EQ(found.error, "");
  EXPECT_EQ(found.values.at("_start"), 0u);
  EXPECT_EQ(found.values.at("__stack_top"), 0xD0C0u);
  EXPECT_EQ(found.values.at("__image_end"), 0x60000u);
}

TEST(ElfSymbols, NamesAMissingSymbol) {
  const auto found = read_elf_symbols(elf_with({{"_start", 0}}), {"_start", "__stack_top"});
  EXPECT_EQ(found.error, "the symbol __stack_top is missing");
}

TEST(ElfSymbols, RejectsWhatIsNotA32BitX86Elf) {
  auto elf = elf_with({{"_start", 0}});
  elf[EI_CLASS] = ELFCLASS64;
  EXPECT_NE(read_elf_symbols(elf, {}).error.find("not a 32-bit"), std::string::npos);
  EXPECT_NE(read_elf_symbols({'M', 'Z'}, {}).error.find("not a 32-bit"), std::string::npos);
}

TEST(ElfSymbols, RejectsTablesThatRunPastTheEndOfTheFile) {
  auto elf = elf_with({{"_start", 0}});
  // Dropping the last byte cuts the .strtab header, the last of the three.
  elf.resize(elf.size() - 1);  // the last section header is cut short
  EXPECT_NE(read_elf_symbols(elf, {"_start"}).error.find("past the end"), std::string::npos);

  elf = elf_with({{"_start", 0}});
  Elf32_Sym symbol;
  // Entry 1, just past the null symbol, is _start; a name offset of 1000 lies far beyond the
  // eight-byte table "\0_start\0".
  std::memcpy(&symbol, elf.data() + sizeof(Elf32_Ehdr) + sizeof symbol, sizeof symbol);
  symbol.st_name = 1000;  // beyond the string table
  std::memcpy(elf.data() + sizeof(Elf32_Ehdr) + sizeof symbol, &symbol, sizeof symbol);
  EXPECT_NE(read_elf_symbols(elf, {"_start"}).error.find("past the end"), std::string::npos);
}

}  // namespace
}  // namespace bbsad::dos
