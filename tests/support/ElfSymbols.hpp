// A small reader of 64-bit ELF files: their type, section names and symbol tables, for tests of
// built objects and libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Elf {

/// One entry of a symbol table. binding and visibility hold the STB_* and STV_* values of
/// <elf.h>; defined is false for an undefined reference.
struct ElfSymbol {
  std::string name;
  unsigned char binding;
  unsigned char visibility;
  bool defined;
};

/// What readElf finds in a file. type is the header's e_type (ET_REL, ET_DYN, ...); symbols is
/// the link-time table .symtab and dynamicSymbols the dynamic table .dynsym, each empty when the
/// file has none.
struct ElfInfo {
  std::uint16_t type;
  std::vector<std::string> sections;
  std::vector<ElfSymbol> symbols;
  std::vector<ElfSymbol> dynamicSymbols;
};

/// Reads the little-endian 64-bit ELF file at path. Throws std::system_error when it cannot be
/// read and std::runtime_error when it is no such ELF file or a table lies outside it. Reads the
/// whole file into memory.
ElfInfo readElf(const std::string& path);

/// The names of the defined symbols of table with binding STB_GLOBAL, in table order.
std::vector<std::string> definedGlobals(const std::vector<ElfSymbol>& table);

}  // namespace Elf
