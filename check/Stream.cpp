// Buffered output streams over file descriptors.
#include "check/Stream.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "check/Interrupt.hpp"

namespace Check {

WriteError::WriteError(std::string stream, int error)
    : std::runtime_error(stream + ": " + std::generic_category().message(error)),
      stream_(std::make_shared<const std::string>(std::move(stream))),
      error_(error) {}

BrokenPipe::BrokenPipe(std::string stream) : WriteError(std::move(stream), EPIPE) {}

OutStream::OutStream(int fd, std::string name, Buffering mode)
    : fd_(fd), name_(std::move(name)), mode_(mode) {}

OutStream::OutStream(Sink sink, std::string name, Buffering mode)
    : fd_(-1), sink_(std::move(sink)), name_(std::move(name)), mode_(mode) {}

std::ptrdiff_t OutStream::writeSome(std::string_view text) {
  if (sink_.write) return sink_.write(text);
  return ::write(fd_, text.data(), text.size());
}

void OutStream::waitForRoom() {
  if (sink_.write) return;  // nothing to wait on: the sink is tried again at once
  pollfd room{fd_, POLLOUT, 0};
  // A signal ends the wait with EINTR, so that the caller looks at the user's interrupt. A
  // descriptor in error is ready too: the next write tells what went wrong.
  if (::poll(&room, 1, -1) < 0 && errno != EINTR) throw WriteError(name_, errno);
}

void OutStream::writeAll(std::string_view text) {
  while (!text.empty()) {
    throwIfInterrupted();
    errno = 0;
    const std::ptrdiff_t n = writeSome(text);
    if (n < 0) {
      const int error = errno == 0 ? EIO : errno;
      if (error == EINTR) continue;  // the loop looks at the user's interrupt first
      if (error == EAGAIN || error == EWOULDBLOCK) {
        waitForRoom();
        continue;
      }
      if (error == EPIPE) throw BrokenPipe(name_);
      throw WriteError(name_, error);
    }
    // A device that takes nothing would have us loop for ever.
    if (n == 0) throw WriteError(name_, EIO);
    text.remove_prefix(std::min(static_cast<std::size_t>(n), text.size()));
  }
}

void OutStream::write(std::string_view text) {
  switch (mode_) {
    case Buffering::None:
      writeAll(text);  // the buffer is empty in this mode: switching to it flushed
      return;
    case Buffering::Line:
      buffer_.append(text);
      if (text.find('\n') != std::string_view::npos || buffer_.size() >= blockSize) flush();
      return;
    case Buffering::Block:
      buffer_.append(text);
      if (buffer_.size() >= blockSize) flush();
      return;
  }
}

void OutStream::flush() {
  if (buffer_.empty()) return;
  // Written or not, the text leaves the buffer; clear() keeps the allocation.
  struct Drop {
    std::string& buffer;
    ~Drop() { buffer.clear(); }
  } drop{buffer_};
  writeAll(buffer_);
}

void OutStream::setBuffering(Buffering mode) {
  struct Switch {
    Buffering& current;
    Buffering next;
    ~Switch() { current = next; }
  } change{mode_, mode};
  flush();
}

bool OutStream::isTerminal() const {
  if (sink_.write) return sink_.terminal;
  return ::isatty(fd_) == 1;
}

OutStream& standardOutput() {
  static OutStream stream(STDOUT_FILENO, "<stdout>",
                          ::isatty(STDOUT_FILENO) == 1 ? Buffering::Line : Buffering::Block);
  return stream;
}

OutStream& standardError() {
  static OutStream stream(STDERR_FILENO, "<stderr>", Buffering::None);
  return stream;
}

}  // namespace Check
