// Buffered output streams over file descriptors, standard output and error, and write errors.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Check {

/// When buffered text goes out: at once, at every line feed, or when the buffer is full.
enum class Buffering { None, Line, Block };

/// A write(2) that failed. what() is "<stream name>: <the system's text for the errno>".
struct WriteError : std::runtime_error {
  WriteError(std::string stream, int error);
  /// The name of the stream that failed to write.
  const std::string& stream() const noexcept { return *stream_; }
  /// The errno of the failed write.
  int error() const noexcept { return error_; }

 private:
  std::shared_ptr<const std::string> stream_;  // shared, so that copying cannot throw
  int error_;
};

/// A write to a pipe or socket whose reader has gone (EPIPE; SIGPIPE must be ignored or caught).
struct BrokenPipe : WriteError {
  explicit BrokenPipe(std::string stream);
};

/// A destination of the caller's own in place of a descriptor (for captures in tests). `write`
/// behaves as write(2) does: it writes a prefix of the bytes and returns its length, or returns
/// -1 with errno set. `terminal` is what isTerminal reports.
struct Sink {
  std::function<std::ptrdiff_t(std::string_view)> write;
  bool terminal = false;
};

/// An output stream with its own buffer over a descriptor it does not own (it never closes it).
/// Text still buffered when the stream is destroyed is dropped: flush first.
/// Every write(2) is preceded by a look at the user's interrupt: once it is pending, nothing more
/// is written and UserInterrupt is raised instead. A write(2) interrupted by a signal (EINTR) is
/// retried. A descriptor that is non-blocking and full (EAGAIN) is waited for with poll(2) until
/// it takes more, for as long as that takes; a signal ends the wait, so the interrupt is seen
/// while waiting too. A sink that fails with EAGAIN is tried again at once. A failed write(2)
/// raises BrokenPipe (EPIPE) or WriteError, and the text buffered but not written is dropped,
/// so that a later flush does not fail on it again.
class OutStream {
 public:
  /// The size at which a buffer is written out in Block mode (and in Line mode without a line
  /// feed).
  static constexpr std::size_t blockSize = 8192;

  OutStream(int fd, std::string name, Buffering mode);
  OutStream(Sink sink, std::string name, Buffering mode);
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;

  /// Appends text to the stream: written at once in None mode; buffered in Line mode until the
  /// text holds a line feed (then all that is buffered goes out); buffered in Block mode until
  /// blockSize bytes are buffered. Raises as the class says.
  void write(std::string_view text);
  /// Writes out everything buffered, in as many write(2) calls as it takes (none when the
  /// buffer is empty). Raises as the class says.
  void flush();

  Buffering buffering() const noexcept { return mode_; }
  /// Flushes, then switches to mode. The mode is switched even when the flush raises.
  void setBuffering(Buffering mode);
  /// Whether the destination is a terminal (isatty(3); one system call each time).
  bool isTerminal() const;
  /// The name that errors carry, for example "<stdout>".
  const std::string& name() const noexcept { return name_; }

 private:
  std::ptrdiff_t writeSome(std::string_view text);
  void waitForRoom();
  void writeAll(std::string_view text);

  int fd_;
  Sink sink_;
  std::string name_;
  Buffering mode_;
  std::string buffer_;
};

/// Standard output (descriptor 1, "<stdout>"): line buffered on a terminal, else block buffered.
/// Made at the first call.
OutStream& standardOutput();

/// Standard error (descriptor 2, "<stderr>"), unbuffered. Made at the first call.
OutStream& standardError();

}  // namespace Check
