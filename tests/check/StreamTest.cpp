// Tests of the output streams: buffering, errors, broken pipes, interrupts and terminals.
#include "check/Stream.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "check/Interrupt.hpp"
#include "tests/check/Capture.hpp"

namespace Check {
namespace {

using CheckTest::available;
using CheckTest::Fd;
using CheckTest::Pipe;
using CheckTest::Pty;
using CheckTest::Recording;

// The interrupt flag outlives a single test, so it is cleared on both sides: one left set would
// make the next test's first write throw UserInterrupt. Each test gets its own pipe.
class Streams : public ::testing::Test {
 protected:
  void SetUp() override { clearInterrupt(); }
  void TearDown() override { clearInterrupt(); }
  Pipe pipe;
};

TEST_F(Streams, UnbufferedWritesGoStraightThrough) {
  OutStream s(pipe.write.get(), "<pipe>", Buffering::None);
  s.write("ab");
  EXPECT_EQ(available(pipe.read.get()), "ab");
  s.write("c\nd");
  EXPECT_EQ(available(pipe.read.get()), "c\nd");
}

TEST_F(Streams, LineBufferingWritesAllThatIsBufferedAtALineFeed) {
  OutStream s(pipe.write.get(), "<pipe>", Buffering::Line);
  s.write("ab");
  EXPECT_EQ(available(pipe.read.get()), "");
  s.write("c\nd");
  // The d after the line feed goes out as well, because the line feed releases the whole buffer
  // and not just the finished line.
  EXPECT_EQ(available(pipe.read.get()), "abc\nd");
  s.write("e");
  s.flush();
  EXPECT_EQ(available(pipe.read.get()), "e");
  // A long line without a line feed still goes out once the buffer is full.
  s.write(std::string(OutStream::blockSize, 'x'));
  EXPECT_EQ(available(pipe.read.get()).size(), OutStream::blockSize);
}

TEST_F(Streams, BlockBufferingWritesWhenTheBufferIsFull) {
  OutStream s(pipe.write.get(), "<pipe>", Buffering::Block);
  s.write("line\n");
  // With the 5 bytes of "line\n" this makes blockSize - 1, one short of full, so neither the line
  // feed nor the length may cause a write yet. The single y below then fills the buffer exactly.
  s.write(std::string(OutStream::blockSize - 6, 'x'));
  EXPECT_EQ(available(pipe.read.get()), "");
  s.write("y");
  EXPECT_EQ(available(pipe.read.get()).size(), OutStream::blockSize);
  s.write("tail");
  EXPECT_EQ(available(pipe.read.get()), "");
  s.flush();
  EXPECT_EQ(available(pipe.read.get()), "tail");
  s.flush();  // an empty buffer writes nothing
  EXPECT_EQ(available(pipe.read.get()), "");
}

TEST_F(Streams, ChangingTheModeFlushesFirst) {
  OutStream s(pipe.write.get(), "<pipe>", Buffering::Block);
  s.write("held");
  // The held text has to leave under the old mode, or it would stay behind in a stream that is now
  // expected to write sooner.
  s.setBuffering(Buffering::Line);
  EXPECT_EQ(s.buffering(), Buffering::Line);
  EXPECT_EQ(available(pipe.read.get()), "held");
  s.write("more");
  s.setBuffering(Buffering::None);
  EXPECT_EQ(available(pipe.read.get()), "more");
  s.write("now");
  EXPECT_EQ(available(pipe.read.get()), "now");
}

TEST(StreamErrors, NameTheStreamAndTheSystemsReason) {
  // /dev/full opens normally but fails each write with ENOSPC, which gives a real system error
  // without filling a disk.
  const Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_GE(full.get(), 0);
  OutStream s(full.get(), "<stdout>", Buffering::None);
  try {
    s.write("x");
    // Without this the test would pass when nothing is thrown, since the checks are all in the
    // handler.
    FAIL() << "the write to /dev/full succeeded";
  } catch (const WriteError& e) {
    EXPECT_STREQ(e.what(), "<stdout>: No space left on device");
    EXPECT_EQ(e.stream(), "<stdout>");
    EXPECT_EQ(e.error(), ENOSPC);
  }
}

TEST(StreamErrors, DropTheTextThatFailedSoThatALaterFlushDoesNotRepeatIt) {
  const Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_GE(full.get(), 0);
  OutStream s(full.get(), "<full>", Buffering::Block);
  s.write("pending");
  EXPECT_THROW(s.flush(), WriteError);
  // Succeeds only because the failed flush emptied the buffer; text kept for another try would
  // meet ENOSPC again.
  EXPECT_NO_THROW(s.flush());
  s.write("again");
  // The earlier error must not stick to the stream either: new text is tried again and reports its
  // own failure.
  EXPECT_THROW(s.flush(), WriteError);
}

TEST(StreamErrors, RaiseBrokenPipeWhenTheReaderHasGone) {
  // Without this the write would end the test process by SIGPIPE.
  const auto before = ::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  // Closing the last read end is what makes a write to the pipe fail with EPIPE.
  pipe.read.close();
  OutStream s(pipe.write.get(), "<stdout>", Buffering::Line);
  // Has no line feed, so it only enters the buffer and cannot fail yet; the error belongs to the
  // write that ends the line.
  s.write("nobody ");
  bool raised = false;
  try {
    s.write("reads this\n");
  } catch (const BrokenPipe& e) {
    raised = true;
    EXPECT_STREQ(e.what(), "<stdout>: Broken pipe");
    EXPECT_EQ(e.error(), EPIPE);
    const WriteError& general = e;  // also a write error, for callers that do not tell them apart
    EXPECT_EQ(general.stream(), "<stdout>");
  }
  ::signal(SIGPIPE, before);
  EXPECT_TRUE(raised);
  // The failed text was dropped, so this flush has nothing to write, which matters because SIGPIPE
  // is no longer ignored here.
  EXPECT_NO_THROW(s.flush());
}

// EINTR: a signal ended the write; EAGAIN: a non-blocking device was full (a sink has nothing
// to wait on, so it is tried again at once).
TEST_F(Streams, RetryAWriteInterruptedBySignalOrRefusedForNowAndResumeAPartialOne) {
  for (const int error : {EINTR, EAGAIN}) {
    Recording device;
    int calls = 0;
    // The callback returns the errno to fail with, or 0 to let the write through. Two refusals and
    // one success make the three calls expected below.
    device.failWhen([&calls, error](std::string_view) { return ++calls <= 2 ? error : 0; });
    OutStream s(device.sink(), "<dev>", Buffering::None);
    s.write("hello");
    EXPECT_EQ(device.bytes(), "hello") << error;
    EXPECT_EQ(calls, 3) << error;
  }

  // A device that takes two bytes a call.
  std::string taken;
  OutStream slow(Sink{[&taken](std::string_view bytes) -> std::ptrdiff_t {
                   taken.append(bytes.substr(0, 2));
                   // Reports how many bytes were accepted, which is how the stream knows where to
                   // resume; the minimum covers a last piece of one byte.
                   return static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, bytes.size()));
                 }},
                 "<slow>", Buffering::Block);
  slow.write("partial writes");
  slow.flush();
  // The 14 bytes need seven calls. Taking a short count for success would lose the rest, and
  // starting over would repeat the first two bytes.
  EXPECT_EQ(taken, "partial writes");
}

TEST_F(Streams, StopAWriteThatWaitsWhenTheUserInterrupted) {
  for (const int error : {EINTR, EAGAIN}) {
    // The previous round left the interrupt set, which would stop this round's write before it
    // reached the device.
    clearInterrupt();
    Recording device;
    int calls = 0;
    // The user interrupts while the write is blocked, or while the device is full.
    device.failWhen([&calls, error](std::string_view) {
      ++calls;
      noteInterrupt();
      return error;
    });
    OutStream s(device.sink(), "<dev>", Buffering::None);
    EXPECT_THROW(s.write("x"), UserInterrupt) << error;
    // One call shows that the interrupt is looked at before a retry. This device never succeeds,
    // so a stream that only retried would loop forever.
    EXPECT_EQ(calls, 1) << error;
  }
}

TEST_F(Streams, WriteNothingMoreOnceTheUserInterrupted) {
  Recording device;
  OutStream s(device.sink(), "<dev>", Buffering::Block);
  s.write("buffered before");
  noteInterrupt();
  // The text was buffered before the interrupt, yet the flush must throw without handing any of it
  // to the device.
  EXPECT_THROW(s.flush(), UserInterrupt);
  EXPECT_EQ(device.bytes(), "");
  OutStream direct(device.sink(), "<dev>", Buffering::None);
  // An unbuffered write takes the same check, so the interrupt also stops text that never waited
  // in a buffer.
  EXPECT_THROW(direct.write("x"), UserInterrupt);
  EXPECT_EQ(device.bytes(), "");
  // Once the interrupt is handled, the dropped text stays dropped.
  clearInterrupt();
  s.flush();
  EXPECT_EQ(device.bytes(), "");
}

TEST_F(Streams, KnowWhetherTheyWriteToATerminal) {
  const Pty pty;
  EXPECT_TRUE(OutStream(pty.slave.get(), "<tty>", Buffering::Line).isTerminal());
  EXPECT_FALSE(OutStream(pipe.write.get(), "<pipe>", Buffering::Line).isTerminal());
  // A sink has no descriptor to ask, so the answer comes from the flag given to Recording.
  EXPECT_TRUE(OutStream(Recording(true).sink(), "<sink>", Buffering::Line).isTerminal());
  EXPECT_FALSE(OutStream(Recording(false).sink(), "<sink>", Buffering::Line).isTerminal());
}

TEST(StandardStreams, AreMadeOnceWithTheirNamesAndModes) {
  EXPECT_EQ(&standardOutput(), &standardOutput());
  EXPECT_EQ(&standardError(), &standardError());
  EXPECT_EQ(standardOutput().name(), "<stdout>");
  EXPECT_EQ(standardError().name(), "<stderr>");
  EXPECT_EQ(standardError().buffering(), Buffering::None);
  // The expected mode is worked out from the descriptor the test run really has, so the test holds
  // both on a terminal and with redirected output.
  EXPECT_EQ(standardOutput().buffering(),
            ::isatty(STDOUT_FILENO) == 1 ? Buffering::Line : Buffering::Block);
}

}  // namespace
}  // namespace Check
