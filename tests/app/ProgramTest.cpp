// End-to-end tests of the built exprcheck: its output, its status, its signals.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/Expected.hpp"
#include "tests/support/Child.hpp"

namespace Main {
namespace {

// Runs the built program as a child process and checks the bytes on its output streams and the way
// it ends. The tests that start it directly close their own copy of a pipe's or terminal's writing
// end before reading, since the end of the data shows only once no writer is left. Where the child
// is to finish by itself they read before they wait, so that it cannot stall on a full buffer
// while the parent waits for its exit.
const std::string program = EXPRCHECK_PATH;
using Expected::progressOnATerminal;
using Expected::success;

// Runs exprcheck with standard output and standard error on pipes.
Child::Finished runWithPipes(const std::vector<std::string>& argv) {
  Child::Pipe out;
  Child::Pipe err;
  return Child::finish(Child::spawn(program, argv, {out.write, err.write}), out, err);
}

TEST(Program, PassesTenThousandCasesAndIgnoresItsArguments) {
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{"exprcheck"}, {"exprcheck", "--help", "-n", "5", "x"}}) {
    const Child::Finished run = runWithPipes(argv);
    EXPECT_TRUE(Child::exitedWith(run.status, 0));
    EXPECT_EQ(run.out, success);
    EXPECT_EQ(run.err, "");  // a pipe is not a terminal
  }
}

TEST(Program, LeavesAFileOnStandardErrorEmpty) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  Child::Pipe out;
  const pid_t pid = Child::spawn(program, {"exprcheck"}, {out.write, fileno(file)});
  out.closeWrite();
  EXPECT_EQ(Child::readAll(out.read), success);
  EXPECT_TRUE(Child::exitedWith(Child::waitFor(pid), 0));
  // The child inherits the same open file and shares its offset, so anything it wrote would have
  // moved this position; the seek below checks the file's length as well.
  EXPECT_EQ(std::ftell(file), 0);
  EXPECT_EQ(::lseek(fileno(file), 0, SEEK_END), 0);
  std::fclose(file);
}

TEST(Program, ShowsProgressOnATerminalAndErasesIt) {
  Child::Terminal terminal;
  Child::Pipe out;
  const pid_t pid = Child::spawn(program, {"exprcheck"}, {out.write, terminal.secondary});
  out.closeWrite();
  terminal.closeSecondary();
  // The terminal has to be drained first. The progress text overfills its buffer, so reading
  // standard output first would leave both processes waiting for each other.
  const std::string err = Child::readAll(terminal.primary);
  EXPECT_EQ(Child::readAll(out.read), success);
  EXPECT_TRUE(Child::exitedWith(Child::waitFor(pid), 0));
  const std::string expected = progressOnATerminal();
  EXPECT_EQ(err.size(), expected.size());
  // Compared as a plain condition so that a mismatch prints 80 bytes instead of the whole progress
  // text.
  EXPECT_TRUE(err == expected) << "first bytes: " << err.substr(0, 80);
}

TEST(Program, EndsQuietlyWhenItsOutputPipeHasNoReader) {
  Child::Pipe out;
  // Closed before the child starts, so its very first write already finds no reader.
  out.closeRead();
  Child::Pipe err;
  const pid_t pid = Child::spawn(program, {"exprcheck"}, {out.write, err.write});
  out.closeWrite();
  err.closeWrite();
  EXPECT_EQ(Child::readAll(err.read), "");
  EXPECT_TRUE(Child::exitedWith(Child::waitFor(pid), 0));
}

TEST(Program, ReportsAFullDisk) {
  // Opening this device succeeds, but each write to it fails with ENOSPC, which stands in for a
  // full disk.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  Child::Pipe err;
  const pid_t pid = Child::spawn(program, {"/some/where/exprcheck"}, {full, err.write});
  ::close(full);
  err.closeWrite();
  EXPECT_EQ(Child::readAll(err.read), "exprcheck: <stdout>: No space left on device\n");
  EXPECT_TRUE(Child::exitedWith(Child::waitFor(pid), 1));
}

TEST(Program, ReportsAClosedStandardOutput) {
  Child::Pipe err;
  const pid_t pid = Child::spawn(program, {"exprcheck"}, {-1, err.write});
  err.closeWrite();
  const std::string message = Child::readAll(err.read);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the system's error text open.
  EXPECT_EQ(message.rfind("exprcheck: <stdout>: ", 0), 0u) << message;
  EXPECT_TRUE(Child::exitedWith(Child::waitFor(pid), 1));
}

// Starts exprcheck with standard error on a terminal that nobody reads, so the run soon blocks
// in a write, and waits until the progress text has begun (the handlers are in place by then).
pid_t startBlockedRun(Child::Terminal& terminal, Child::Pipe& out) {
  const pid_t pid = Child::spawn(program, {"exprcheck"}, {out.write, terminal.secondary});
  out.closeWrite();
  pollfd ready{terminal.primary, POLLIN, 0};
  // Waits without a time limit and tries again if the call fails, for example when a signal
  // interrupts it. Nothing is read, so the terminal goes on filling.
  while (::poll(&ready, 1, -1) < 0) {
  }
  return pid;
}

TEST(Program, EndsByTheInterruptWithoutAReport) {
  // A second interrupt may arrive while the first is still being handled, and the outcome must be
  // the same.
  for (int interrupts : {1, 2}) {
    Child::Terminal terminal;
    Child::Pipe out;
    const pid_t pid = startBlockedRun(terminal, out);
    for (int i = 0; i < interrupts; ++i) ::kill(pid, SIGINT);
    // Waiting comes before reading here because the blocked run has nothing to finish for: with
    // the terminal unread, only the signal can end it.
    const int status = Child::waitFor(pid);
    EXPECT_TRUE(Child::killedBy(status, SIGINT)) << interrupts << " interrupts, status " << status;
    EXPECT_EQ(Child::readAll(out.read), "");
  }
}

}  // namespace
}  // namespace Main
