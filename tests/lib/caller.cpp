// A program that calls Lib::someFunc n times; it is linked once against each deliverable.
//
// Usage: caller [n [marker]]. n defaults to 1. A marker is written straight to descriptor 1
// after the calls, past stdout's buffer, so that a test sees whether the lines were still held
// there. A std::system_error from someFunc ends the calls: "caller: " and its message go to
// standard error and the status is 2.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "lib/Lib.hpp"

int main(int argc, char** argv) {
  const unsigned long calls = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1;
  try {
    for (unsigned long i = 0; i < calls; ++i) Lib::someFunc();
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "caller: %s\n", error.what());
    return 2;
  }
  if (argc > 2 && ::write(1, argv[2], std::strlen(argv[2])) < 0) return 3;
  return 0;
}
