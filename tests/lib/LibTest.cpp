// Tests of module Lib through its three deliverables: the bytes someFunc writes, how an error of
// standard output reaches the caller, and what each built file defines and exports.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/Child.hpp"
#include "tests/support/ElfSymbols.hpp"

namespace Lib::Test {
namespace {

using testing::ValuesIn;

using Child::exitedWith;
using Child::Finished;

// What a caller's standard output is.
enum class Output {
  Pipe,    // read by the test
  Closed,  // no descriptor 1 at all
  Full,    // /dev/full: every write fails with ENOSPC
};

// Runs the caller at path with args, standard error on a pipe, until it ends.
Finished run(const std::string& path, const std::vector<std::string>& args, Output output) {
  Child::Pipe out;
  Child::Pipe err;
  const int full = output == Output::Full ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
  const int target = output == Output::Pipe ? out.write : full;
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = Child::spawn(path, argv, {target, err.write});
  if (full >= 0) ::close(full);
  return Child::finish(pid, out, err);
}

// Lib::someFunc() as the linker and the dynamic loader see it.
constexpr const char* someFuncSymbol = "_ZN3Lib8someFuncEv";

// The 9 bytes of one call.
const std::string line{"\x73\x6F\x6D\x65\x46\x75\x6E\x63\x0A", 9};

std::string lines(std::size_t count) {
  std::string all;
  for (std::size_t i = 0; i < count; ++i) all += line;
  return all;
}

// A built file of one package, and for the callers their name in test names.
struct Built {
  const char* package;
  const char* path;
};

// Shown in test names and failure messages.
void PrintTo(const Built& built, std::ostream* os) {
  *os << built.package;
}

std::string packageName(const testing::TestParamInfo<Built>& info) {
  return info.param.package;
}

// The caller program linked against each deliverable: all three must write the same bytes.
const Built callers[] = {
    {"quillon", CALLER_QUILLON},
    {"ferrule", CALLER_FERRULE},
    {"garnet", CALLER_GARNET},
};

class Deliverable : public testing::TestWithParam<Built> {};

TEST_P(Deliverable, OneCallWritesTheLineOnStdoutAndNothingOnStderr) {
  const Finished finished = run(GetParam().path, {}, Output::Pipe);
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  EXPECT_EQ(finished.out, line);
  EXPECT_EQ(finished.err, "");
}

TEST_P(Deliverable, EachCallAddsOneLine) {
  // 0 also shows that loading the module writes nothing; 2000 lines outgrow stdout's buffer.
  for (const std::size_t calls : {0U, 2U, 2000U}) {
    const Finished finished = run(GetParam().path, {std::to_string(calls)}, Output::Pipe);
    EXPECT_TRUE(exitedWith(finished.status, 0)) << calls << " calls: " << finished.status;
    EXPECT_EQ(finished.out, lines(calls)) << calls << " calls";
    EXPECT_EQ(finished.err, "") << calls << " calls";
  }
}

TEST_P(Deliverable, TheLineWaitsInStdoutsBufferUntilExit) {
  // The marker bypasses the buffer, so it comes first unless someFunc flushed.
  const Finished finished = run(GetParam().path, {"1", "marker\n"}, Output::Pipe);
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  EXPECT_EQ(finished.out, "marker\n" + line);
}

// Standard output that cannot be written, and what the caller sees after so many calls.
struct Broken {
  Output output;
  const char* name;
  unsigned calls;
  int error;  // errno of the std::system_error that reaches the caller, 0 for none
};

TEST_P(Deliverable, AnErrorOfStdoutReachesTheCallerOnceTheBufferIsWritten) {
  const Broken cases[] = {
      // One line stays in the buffer; its loss at exit is no error of the call.
      {Output::Closed, "closed", 1, 0},
      {Output::Full, "/dev/full", 1, 0},
      // 900000 bytes overflow the buffer, and the write that fails is inside a call.
      {Output::Closed, "closed", 100000, EBADF},
      {Output::Full, "/dev/full", 100000, ENOSPC},
  };
  for (const Broken& broken : cases) {
    SCOPED_TRACE(std::string(broken.name) + ", " + std::to_string(broken.calls) + " calls");
    const Finished finished = run(GetParam().path, {std::to_string(broken.calls)}, broken.output);
    if (broken.error == 0) {
      EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
      EXPECT_EQ(finished.err, "");
    } else {
      EXPECT_TRUE(exitedWith(finished.status, 2)) << finished.status;
      EXPECT_EQ(finished.err,
                std::string("caller: <stdout>: ") + std::strerror(broken.error) + "\n");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Callers, Deliverable, ValuesIn(callers), packageName);

TEST(Quillon, TheDynamicLoaderFindsSomeFunc) {
  void* library = ::dlopen(QUILLON_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(library, someFuncSymbol), nullptr) << ::dlerror();
  ::dlclose(library);
}

TEST(Quillon, ExportsSomeFuncAndNothingElse) {
  const Elf::ElfInfo info = Elf::readElf(QUILLON_PATH);
  EXPECT_EQ(info.type, ET_DYN);
  std::vector<std::string> exported;
  for (const Elf::ElfSymbol& symbol : info.dynamicSymbols) {
    if (symbol.defined && symbol.binding != STB_LOCAL) exported.push_back(symbol.name);
  }
  EXPECT_EQ(exported, std::vector<std::string>{someFuncSymbol});
}

// The relocatable objects.
const Built objects[] = {
    {"ferrule", FERRULE_OBJECT},
    {"garnet", GARNET_OBJECT},
};

class Object : public testing::TestWithParam<Built> {};

TEST_P(Object, IsRelocatableAndDefinesOnlySomeFuncGlobally) {
  const Elf::ElfInfo info = Elf::readElf(GetParam().path);
  EXPECT_EQ(info.type, ET_REL);
  EXPECT_EQ(Elf::definedGlobals(info.symbols), std::vector<std::string>{someFuncSymbol});
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
constexpr bool addressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool addressSanitizer = false;
#endif

TEST_P(Object, HasNoStaticInitialiser) {
  if (addressSanitizer) GTEST_SKIP() << "the sanitizer registers each object's globals at load";
  const Elf::ElfInfo info = Elf::readElf(GetParam().path);
  for (const std::string& section : info.sections) {
    EXPECT_NE(section.rfind(".init_array", 0), 0U) << section;
    EXPECT_NE(section.rfind(".ctors", 0), 0U) << section;
    EXPECT_NE(section.rfind(".preinit_array", 0), 0U) << section;
  }
}

INSTANTIATE_TEST_SUITE_P(Objects, Object, ValuesIn(objects), packageName);

}  // namespace
}  // namespace Lib::Test
