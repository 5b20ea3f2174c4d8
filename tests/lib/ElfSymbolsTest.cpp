// Tests of the ELF reader on files that are not whole ELF files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/support/ElfSymbols.hpp"

namespace Elf {
namespace {

// Writes the first size bytes of the file at from to a fresh file and returns its path.
std::string truncatedCopy(const std::string& from, std::size_t size, const std::string& name) {
  std::ifstream in(from, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes.substr(0, size);
  return path;
}

TEST(ElfReader, AMissingFileRaisesASystemError) {
  EXPECT_THROW(readElf("/nonexistent/file.o"), std::system_error);
}

TEST(ElfReader, WhatIsNoWholeElfFileIsRejected) {
  // Empty; the header alone with its tables cut off; text that is no ELF at all.
  EXPECT_THROW(readElf("/dev/null"), std::runtime_error);
  EXPECT_THROW(readElf(truncatedCopy(FERRULE_OBJECT, 64, "header-only.o")), std::runtime_error);
  EXPECT_THROW(readElf(truncatedCopy(__FILE__, 4096, "source.o")), std::runtime_error);
}

}  // namespace
}  // namespace Elf
