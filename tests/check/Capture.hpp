// Test fixtures: pipes, pseudo-terminals, readers of what reached them, and failing sinks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "check/Stream.hpp"

namespace CheckTest {

/// A descriptor closed at destruction.
class Fd {
 public:
  explicit Fd(int fd = -1) noexcept : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&&) = delete;
  ~Fd() { close(); }
  int get() const noexcept { return fd_; }
  /// Closes the descriptor held, if any, and holds fd.
  void reset(int fd = -1) noexcept;
  void close() noexcept { reset(); }

 private:
  int fd_;
};

/// A pipe; both ends close on exec.
struct Pipe {
  Pipe();
  Fd read;
  Fd write;
};

/// A pseudo-terminal with its slave side in raw mode, so that bytes pass untranslated.
struct Pty {
  Pty();
  Fd master;
  Fd slave;
};

/// What can be read from fd at once, without waiting (fd is made non-blocking). Pipes deliver
/// each write before write(2) returns, so this is exactly what reached the pipe so far.
std::string available(int fd);

/// A destination to write to and a thread that collects all that reaches it: a pipe, or a
/// pseudo-terminal whose master side is read.
class Capture {
 public:
  enum class Kind { Pipe, Terminal };
  explicit Capture(Kind kind);
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture();

  /// The descriptor to write to.
  int fd() const noexcept { return writeEnd_.get(); }
  /// Closes the descriptor, waits until everything written has been read and returns it.
  std::string finish();

 private:
  Fd readEnd_;
  Fd writeEnd_;
  std::string bytes_;
  std::thread reader_;
};

/// A Check::Sink that keeps the bytes it takes, and fails with an errno when the failure rule
/// says so (0: write). Copies share what they keep.
class Recording {
 public:
  /// Decides a write from its bytes: 0 to take them, else the errno to fail with.
  using Rule = std::function<int(std::string_view)>;

  explicit Recording(bool terminal = false);
  Check::Sink sink() const;
  const std::string& bytes() const noexcept { return state_->bytes; }
  /// The number of write calls that failed.
  int failures() const noexcept { return state_->failures; }
  void failWhen(Rule rule) { state_->rule = std::move(rule); }

 private:
  struct State {
    std::string bytes;
    Rule rule;
    int failures = 0;
  };
  std::shared_ptr<State> state_;
  bool terminal_;
};

}  // namespace CheckTest
