// Reading ELF headers, section names and symbol tables with bounds checks on every offset.
#include "tests/support/ElfSymbols.hpp"

#include <elf.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace Elf {

namespace {

using Bytes = std::vector<char>;

// Loads everything up front so that later offsets can be checked against one fixed size.
Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void malformed(const std::string& path, const char* what) {
  throw std::runtime_error(path + ": " + what);
}

// Copies a T out of the file, since the file's bytes carry no alignment guarantee.
template <typename T>
T at(const Bytes& file, std::uint64_t offset, const std::string& path) {
  // Testing offset first keeps the unsigned subtraction from wrapping, and subtracting avoids an
  // overflowing offset + sizeof(T). In a 100-byte file, a 64-byte header at offset 90 has 10 bytes
  // left and is rejected.
  if (offset > file.size() || file.size() - offset < sizeof(T)) malformed(path, "truncated");
  T value;
  std::memcpy(&value, file.data() + offset, sizeof(T));
  return value;
}

// The NUL-terminated string at offset within the string table section strings.
std::string stringAt(const Bytes& file, const Elf64_Shdr& strings, std::uint64_t offset,
                     const std::string& path) {
  if (strings.sh_offset > file.size() || strings.sh_size > file.size() - strings.sh_offset) {
    malformed(path, "string table outside the file");
  }
  // The section is known to lie inside the file by now, so checking offset against sh_size is
  // enough to keep first in bounds. An empty table rejects every offset, even 0.
  if (offset >= strings.sh_size) malformed(path, "string outside its table");
  const char* first = file.data() + strings.sh_offset + offset;
  // The search stops at the table's end: with a 10-byte table and offset 4 it looks at 6 bytes, so
  // a name cannot run on into the next section.
  const void* nul = std::memchr(first, '\0', strings.sh_size - offset);
  if (nul == nullptr) malformed(path, "unterminated string");
  return std::string(first, static_cast<const char*>(nul));
}

std::vector<ElfSymbol> symbolTable(const Bytes& file, const std::vector<Elf64_Shdr>& sections,
                                   const Elf64_Shdr& table, const std::string& path) {
  // A symbol table names its string table by section index in sh_link, which comes from the file
  // and is checked before it is used as an index.
  if (table.sh_link >= sections.size()) malformed(path, "symbol table without strings");
  const Elf64_Shdr& strings = sections[table.sh_link];
  std::vector<ElfSymbol> symbols;
  // Entry 0 is the reserved null symbol.
  for (std::uint64_t offset = sizeof(Elf64_Sym); offset < table.sh_size;
       offset += sizeof(Elf64_Sym)) {
    const auto symbol = at<Elf64_Sym>(file, table.sh_offset + offset, path);
    // Binding is packed in the high bits of st_info and visibility in the low bits of st_other,
    // hence the macros. Anything but SHN_UNDEF counts as defined, including absolute and common
    // symbols.
    symbols.push_back({stringAt(file, strings, symbol.st_name, path),
                       static_cast<unsigned char>(ELF64_ST_BIND(symbol.st_info)),
                       static_cast<unsigned char>(ELF64_ST_VISIBILITY(symbol.st_other)),
                       symbol.st_shndx != SHN_UNDEF});
  }
  return symbols;
}

}  // namespace

ElfInfo readElf(const std::string& path) {
  const Bytes file = readFile(path);
  const auto header = at<Elf64_Ehdr>(file, 0, path);
  // The magic is checked before class and byte order, and those before any other header field,
  // because the rest of the structure is only meaningful for a 64-bit little-endian file.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) malformed(path, "not an ELF file");
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB) {
    malformed(path, "not a little-endian 64-bit ELF file");
  }
  // The loop below steps by sizeof(Elf64_Shdr), so entries of another size would be read at the
  // wrong places.
  if (header.e_shentsize != sizeof(Elf64_Shdr)) malformed(path, "unexpected section header size");

  std::vector<Elf64_Shdr> sections;
  // All headers are collected before any table is read, because a symbol table may link to a
  // string section that comes later in the file.
  for (std::uint16_t i = 0; i < header.e_shnum; ++i) {
    sections.push_back(
        at<Elf64_Shdr>(file, header.e_shoff + std::uint64_t{i} * sizeof(Elf64_Shdr), path));
  }
  if (header.e_shstrndx != SHN_UNDEF && header.e_shstrndx >= sections.size()) {
    malformed(path, "section names outside the table");
  }

  ElfInfo info{header.e_type, {}, {}, {}};
  for (const Elf64_Shdr& section : sections) {
    // SHN_UNDEF as the name index means the file has no section names; sections then stays empty
    // while symbol tables are still read. Otherwise it holds one name per header, in index order,
    // including the null section.
    if (header.e_shstrndx != SHN_UNDEF) {
      info.sections.push_back(stringAt(file, sections[header.e_shstrndx], section.sh_name, path));
    }
    switch (section.sh_type) {
      case SHT_SYMTAB: info.symbols = symbolTable(file, sections, section, path); break;
      case SHT_DYNSYM: info.dynamicSymbols = symbolTable(file, sections, section, path); break;
      default: break;
    }
  }
  return info;
}

std::vector<std::string> definedGlobals(const std::vector<ElfSymbol>& table) {
  std::vector<std::string> names;
  for (const ElfSymbol& symbol : table) {
    // Weak and local definitions are left out, as are global references that another object must
    // satisfy. Duplicate names are kept.
    if (symbol.defined && symbol.binding == STB_GLOBAL) names.push_back(symbol.name);
  }
  return names;
}

}  // namespace Elf
