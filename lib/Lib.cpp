// Module Lib: someFunc and the one line it writes.
#include "lib/Lib.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

// Tags the object with the package it was built for, so that a shipped file tells its origin.
#if defined(LIB_PACKAGE) && defined(LIB_VERSION)
__asm__(".ident \"" LIB_PACKAGE " " LIB_VERSION "\"");
#endif

namespace Lib {

namespace {

// Shared by every call; internal linkage, so it is no symbol of any deliverable.
constexpr char line[] = "someFunc";

[[noreturn, gnu::cold]] void raiseStreamError(int error) {
  throw std::system_error(error, std::generic_category(), "<stdout>");
}

}  // namespace

void someFunc() {
  if (std::puts(line) == EOF) raiseStreamError(errno);
}

}  // namespace Lib
