// Tests of the process entry: exit status, messages and signals, with bodies of the tests' own.
#include "app/Entry.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Machine.hpp"
#include "app/Main.hpp"
#include "check/Interrupt.hpp"
#include "check/Stream.hpp"
#include "tests/app/Expected.hpp"
#include "tests/support/Child.hpp"

namespace Main {
namespace {

template <void (*Body)()>
int entryWith() {
  return runProcess("/opt/tools/checker", Body);
}

// Runs body through the process entry in a child, standard output and error on pipes.
Child::Finished runEntry(int (*entry)()) {
  Child::Pipe out;
  Child::Pipe err;
  return Child::finish(Child::forkRunning(entry, {out.write, err.write}), out, err);
}

void writesWithoutFlushing() {
  Check::standardOutput().write("unflushed");
}
void throwsBoom() {
  throw std::runtime_error("boom");
}
void throwsTheStackMachineError() {
  throw StackMachineError();
}
void throwsSomethingWithoutAMessage() {
  throw 42;
}
// As the runner does once the interrupt is pending, with text still buffered.
void throwsTheUserInterrupt() {
  Check::standardOutput().write("lost");
  Check::noteInterrupt();
  throw Check::UserInterrupt{};
}

TEST(Entry, FlushesAndExitsZeroWhenTheBodyReturns) {
  const Child::Finished run = runEntry(entryWith<writesWithoutFlushing>);
  EXPECT_TRUE(Child::exitedWith(run.status, 0));
  EXPECT_EQ(run.out, "unflushed");
  EXPECT_EQ(run.err, "");
}

TEST(Entry, ReportsAnEscapingErrorBehindTheProgramName) {
  const Child::Finished boom = runEntry(entryWith<throwsBoom>);
  EXPECT_TRUE(Child::exitedWith(boom.status, 1));
  EXPECT_EQ(boom.err, "checker: boom\n");
  EXPECT_EQ(boom.out, "");

  // The machine's message ends in a line feed of its own, so an empty line follows.
  const Child::Finished machine = runEntry(entryWith<throwsTheStackMachineError>);
  EXPECT_TRUE(Child::exitedWith(machine.status, 1));
  EXPECT_EQ(machine.err,
            "checker: app/Main:(68,1)-(72,56): Non-exhaustive patterns in function exec\n\n");
}

TEST(Entry, ApologisesForAnErrorWithoutAMessage) {
  const Child::Finished run = runEntry(entryWith<throwsSomethingWithoutAMessage>);
  EXPECT_TRUE(Child::exitedWith(run.status, 1));
  EXPECT_EQ(run.err,
            "checker: encountered an exception while trying to report an exception.\n"
            "One possible reason for this is that we failed while trying to encode an error "
            "message. Check that your locale is configured properly.\n");
}

TEST(Entry, EndsByTheSignalAfterTheUserInterrupt) {
  const Child::Finished run = runEntry(entryWith<throwsTheUserInterrupt>);
  EXPECT_TRUE(Child::killedBy(run.status, SIGINT)) << run.status;
  EXPECT_EQ(run.out, "");  // nothing more is written once the user has interrupted
  EXPECT_EQ(run.err, "");
}

// Interrupts that come after the runner's last look at the flag.
void interruptedBeforeReturning() {
  Check::standardOutput().write("+++ OK, passed 10000 tests.");  // still buffered
  ::raise(SIGINT);
}
void interruptedBeforeFailing() {
  ::raise(SIGINT);
  throw std::runtime_error("boom");
}
void interruptedBeforeLosingTheReader() {
  ::raise(SIGINT);
  throw Check::BrokenPipe("<stdout>");
}
int interruptedOnceTheEntryHasReturned() {
  const int status = runProcess("checker", [] {});
  ::raise(SIGINT);
  return status;
}

TEST(Entry, EndsByTheSignalAfterAnInterruptThatComesAsTheRunEnds) {
  struct Row {
    const char* name;
    int (*entry)();
  };
  for (const Row& row : {Row{"body returns", entryWith<interruptedBeforeReturning>},
                         Row{"body fails", entryWith<interruptedBeforeFailing>},
                         Row{"broken pipe", entryWith<interruptedBeforeLosingTheReader>},
                         Row{"entry has returned", interruptedOnceTheEntryHasReturned}}) {
    const Child::Finished run = runEntry(row.entry);
    EXPECT_TRUE(Child::killedBy(run.status, SIGINT)) << row.name << ": status " << run.status;
    EXPECT_EQ(run.out, "") << row.name;
    EXPECT_EQ(run.err, "") << row.name;
  }
}

// The writes that entry makes on standard error, each on its own: standard error is a socket
// that keeps every write apart.
std::vector<std::string> writesOnStandardError(int (*entry)()) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    ADD_FAILURE() << "socketpair: errno " << errno;
    return {};
  }
  Child::Pipe out;
  const pid_t pid = Child::forkRunning(entry, {out.write, ends[1]});
  ::close(ends[1]);
  std::vector<std::string> writes;
  std::vector<char> record(65536);
  for (;;) {
    const ssize_t n = ::recv(ends[0], record.data(), record.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    writes.emplace_back(record.data(), static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  Child::waitFor(pid);
  return writes;
}

void throwsALongMessage() {
  throw std::runtime_error(std::string(10000, 'x'));
}

TEST(Entry, WritesTheMessageInOneWrite) {
  using Writes = std::vector<std::string>;
  EXPECT_EQ(writesOnStandardError(entryWith<throwsBoom>), Writes{"checker: boom\n"});
  EXPECT_EQ(writesOnStandardError(entryWith<throwsSomethingWithoutAMessage>).size(), 1u);
  // One too long for a single write still arrives whole.
  std::string joined;
  for (const std::string& piece : writesOnStandardError(entryWith<throwsALongMessage>)) {
    joined += piece;
  }
  EXPECT_EQ(joined, "checker: " + std::string(10000, 'x') + "\n");
}

// The check of exprcheck through the entry, with its progress on a terminal whose descriptor
// another process has made non-blocking and whose buffer is full: its first progress write
// finds no room, so once started it waits.
struct RunOnAFullTerminal {
  RunOnAFullTerminal() {
    ::fcntl(terminal.secondary, F_SETFL, ::fcntl(terminal.secondary, F_GETFL) | O_NONBLOCK);
    const std::string chunk(4096, 'f');
    for (;;) {
      const ssize_t n = ::write(terminal.secondary, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EAGAIN: full
      filled += static_cast<std::size_t>(n);
    }
    pid = Child::forkRunning(entryWith<Main::main>, {out.write, terminal.secondary});
    out.closeWrite();
    terminal.closeSecondary();
    Child::waitUntilAsleep(pid);
  }

  Child::Terminal terminal;
  std::size_t filled = 0;
  Child::Pipe out;
  pid_t pid = -1;
};

TEST(Entry, WaitsForAFullNonBlockingTerminalThatIsReadSlowly) {
  RunOnAFullTerminal run;
  const std::string shown = Child::readAll(run.terminal.primary, 256);
  EXPECT_EQ(Child::readAll(run.out.read), Expected::success);
  const int status = Child::waitFor(run.pid);
  EXPECT_TRUE(Child::exitedWith(status, 0)) << status;
  ASSERT_GE(shown.size(), run.filled);
  // Nothing of the progress is lost or repeated by the waits.
  EXPECT_TRUE(shown.substr(run.filled) == Expected::progressOnATerminal())
      << shown.size() - run.filled << " bytes of progress";
}

TEST(Entry, SeesTheInterruptWhileWaitingForTheTerminal) {
  RunOnAFullTerminal run;
  ::kill(run.pid, SIGINT);
  const int status = Child::waitFor(run.pid);
  EXPECT_TRUE(Child::killedBy(status, SIGINT)) << status;
  EXPECT_EQ(Child::readAll(run.out.read), "");
}

// Interrupts itself: the handler notes the interrupt and restores the default action.
void interruptsItself() {
  ::raise(SIGINT);
  if (!Check::interruptPending()) std::_Exit(3);
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  if (now.sa_handler != SIG_DFL) std::_Exit(4);
  Check::throwIfInterrupted();
  std::_Exit(5);
}

TEST(Entry, TurnsTheFirstInterruptIntoTheUserInterrupt) {
  const Child::Finished run = runEntry(entryWith<interruptsItself>);
  EXPECT_TRUE(Child::killedBy(run.status, SIGINT)) << run.status;
}

// Writes to standard output after its pipe has lost its reader.
int writesToABrokenPipe() {
  Child::Pipe out;
  out.closeRead();
  ::dup2(out.write, 1);
  return runProcess("checker", [] {
    Check::standardOutput().write("nobody reads this\n");
    Check::standardOutput().flush();
  });
}

TEST(Entry, ExitsZeroQuietlyWhenStandardOutputsReaderHasGone) {
  const Child::Finished run = runEntry(writesToABrokenPipe);
  EXPECT_TRUE(Child::exitedWith(run.status, 0)) << run.status;
  EXPECT_EQ(run.err, "");
}

TEST(ProgramName, IsTheLastPartOfTheFirstWord) {
  EXPECT_STREQ(programName("/usr/local/bin/exprcheck"), "exprcheck");
  EXPECT_STREQ(programName("./build/checker"), "checker");
  EXPECT_STREQ(programName("plain"), "plain");
  EXPECT_STREQ(programName(nullptr), "exprcheck");
  EXPECT_STREQ(programName(""), "exprcheck");
  EXPECT_STREQ(programName("dir/"), "exprcheck");
}

}  // namespace
}  // namespace Main
