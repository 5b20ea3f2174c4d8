// Tests of the exprcheck-main.o deliverable: a relocatable object that defines module Main.
#include <cxxabi.h>
#include <elf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "tests/support/ElfSymbols.hpp"

namespace Main {
namespace {

// The readable name of a symbol, without its ABI tag and parameter list.
std::string demangledName(const std::string& symbol) {
  int status = 0;
  // The demangler allocates its result with malloc, so it must go back through free rather than
  // delete. On failure the pointer is null and the deleter is not called.
  const std::unique_ptr<char, decltype(&std::free)> text(
      abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), &std::free);
  // A symbol that is not a mangled C++ name, such as plain main, fails to demangle and is kept as
  // it stands.
  const std::string name = status == 0 ? text.get() : symbol;
  // With neither bracket present the search gives npos and the whole name stays.
  return name.substr(0, name.find_first_of("[("));
}

TEST(ExprcheckMainObject, IsRelocatableAndDefinesTheModule) {
  const Elf::ElfInfo object = Elf::readElf(EXPRCHECK_MAIN_OBJECT);
  EXPECT_EQ(object.type, ET_REL);
  // Overloads differ only in the parameter list that was cut off, so they fall together into one
  // entry; the test shows that a name is defined, not how many overloads it has.
  std::set<std::string> defined;
  for (const std::string& symbol : Elf::definedGlobals(object.symbols)) {
    defined.insert(demangledName(symbol));
  }
  for (const char* name : {"Main::ANum",       "Main::APlus",    "Main::ASub",
                           "Main::AMult",      "Main::eval",     "Main::SPush",
                           "Main::SPlus",      "Main::SSub",     "Main::SMult",
                           "Main::compile",    "Main::exec",     "Main::prop_CompileCorrect",
                           "Main::showsPrec",  "Main::show",     "Main::showList",
                           "Main::operator==", "Main::optimize", "Main::prop_OptimizeCorrect",
                           "Main::genExp",     "Main::drawExp",  "Main::shrinkExp",
                           "Main::printExp",   "Main::main",     "main"}) {
    EXPECT_TRUE(defined.count(name)) << name;
  }
}

}  // namespace
}  // namespace Main
