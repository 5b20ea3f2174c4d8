// Test fixtures over descriptors.
#include "tests/check/Capture.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace CheckTest {

namespace {

// Turns the descriptor calls behind the test fixtures into owned objects and exceptions: a
// negative result becomes a system_error built from errno, so it must be checked before another
// call can change errno. Pipe and Pty open pairs of descriptors, and Capture keeps duplicates of
// one pair and drains it on a thread. Recording needs no descriptor and supplies a sink that
// stores bytes in shared state or fails on demand.
int checked(int result, const char* what) {
  if (result < 0) throw std::system_error(errno, std::generic_category(), what);
  return result;
}

}  // namespace

// A negative value means that nothing is held, so it is never passed to close. Calling this
// without an argument closes and leaves the object empty, which makes a repeated close harmless.
void Fd::reset(int fd) noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

Pipe::Pipe() {
  int ends[2];
  checked(::pipe2(ends, O_CLOEXEC), "pipe2");
  read.reset(ends[0]);
  write.reset(ends[1]);
}

Pty::Pty() {
  master.reset(checked(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "posix_openpt"));
  checked(::grantpt(master.get()), "grantpt");
  checked(::unlockpt(master.get()), "unlockpt");
  char name[128];
  // ptsname_r returns the error number itself instead of -1, so its result cannot go through
  // checked.
  if (const int error = ::ptsname_r(master.get(), name, sizeof name); error != 0) {
    throw std::system_error(error, std::generic_category(), "ptsname_r");
  }
  slave.reset(checked(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC), "open slave"));
  termios raw{};
  checked(::tcgetattr(slave.get(), &raw), "tcgetattr");
  ::cfmakeraw(&raw);
  // Without raw mode the terminal would turn a written "\n" into "\r\n", and the bytes read from
  // the master would differ from those written.
  checked(::tcsetattr(slave.get(), TCSANOW, &raw), "tcsetattr");
}

std::string available(int fd) {
  const int flags = checked(::fcntl(fd, F_GETFL), "fcntl");
  // The old flags are kept and only O_NONBLOCK is added. It stays set after the return, also for
  // duplicates of this descriptor.
  checked(::fcntl(fd, F_SETFL, flags | O_NONBLOCK), "fcntl");
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      bytes.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return bytes;  // nothing more now (EAGAIN), or the end
    }
  }
}

Capture::Capture(Kind kind) {
  if (kind == Kind::Pipe) {
    Pipe pipe;
    readEnd_.reset(::dup(pipe.read.get()));
    // The originals close when the local pair leaves its block, so writeEnd_ becomes the only
    // write end here. Closing it is then enough to let the reader see the end.
    writeEnd_.reset(::dup(pipe.write.get()));
  } else {
    Pty pty;
    readEnd_.reset(::dup(pty.master.get()));
    writeEnd_.reset(::dup(pty.slave.get()));
  }
  checked(readEnd_.get(), "dup");
  checked(writeEnd_.get(), "dup");
  // Reads until the end of the pipe, or EIO once the terminal's slave side has closed.
  reader_ = std::thread([this] {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(readEnd_.get(), chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes_.append(chunk, static_cast<std::size_t>(n));
    }
  });
}

Capture::~Capture() {
  if (reader_.joinable()) finish();
}

// The write end must close before the join, or the reader would wait for more bytes forever. Only
// the reader touches bytes_ until the join, so no lock is needed. After a first call the thread is
// no longer joinable, which the destructor tests for.
std::string Capture::finish() {
  writeEnd_.close();
  reader_.join();
  return bytes_;
}

Recording::Recording(bool terminal) : state_(std::make_shared<State>()), terminal_(terminal) {}

Check::Sink Recording::sink() const {
  // The sink holds the state itself, not the Recording, so it stays usable after the Recording is
  // gone and obeys a rule set later. A refused write is counted but its bytes are not kept, and it
  // reports -1 with errno as write(2) does.
  return Check::Sink{[state = state_](std::string_view bytes) -> std::ptrdiff_t {
                       if (state->rule) {
                         if (const int error = state->rule(bytes); error != 0) {
                           ++state->failures;
                           errno = error;
                           return -1;
                         }
                       }
                       state->bytes.append(bytes);
                       return static_cast<std::ptrdiff_t>(bytes.size());
                     },
                     terminal_};
}

}  // namespace CheckTest
