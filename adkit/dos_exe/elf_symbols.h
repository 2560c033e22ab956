#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bbsad::dos {

struct ElfSymbols {
  std::map<std::string, std::uint32_t> values;
  std::string error;  // empty when every wanted symbol was found
};

// The values of the wanted symbols in the symbol table of a linked 32-bit
// little-endian x86 ELF file, given as its bytes.
ElfSymbols read_elf_symbols(const std::vector<std::uint8_t>& elf,
                            const std::vector<std::string>& wanted);

}  // namespace bbsad::dos
