// Tests of the process entry: exit status, messages and signals, with bodies of the tests' own.
#include "app/Entry.hpp"

#include <signal.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/Machine.hpp"
#include "check/Interrupt.hpp"
#include "check/Stream.hpp"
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
