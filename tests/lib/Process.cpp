// Child processes through fork and exec, with pipes read by poll so that neither fills up.
#include "tests/lib/Process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace Lib::Test {

namespace {

// Reads errno, so call it directly after the failed call, before anything else can overwrite it.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
  explicit Descriptor(int value = -1) : fd(value) {}
  ~Descriptor() { reset(); }
  // A copy would close the same number twice, and by then it might belong to another file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void reset() {
    if (fd >= 0) ::close(fd);
    // Marks the descriptor as closed, so a second reset or the destructor does nothing.
    fd = -1;
  }
  int fd;
};

// A pipe whose ends are closed on exec.
struct Pipe {
  Pipe() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) fail("pipe2");
    read.fd = ends[0];
    write.fd = ends[1];
  }
  Descriptor read;
  Descriptor write;
};

Descriptor openCloseOnExec(const char* path, int flags) {
  const int fd = ::open(path, flags | O_CLOEXEC);
  if (fd < 0) fail(path);
  return Descriptor(fd);
}

// Reads every open descriptor of fds into its string until all have reached end of file.
void drain(std::array<Descriptor*, 2> fds, std::array<std::string*, 2> into) {
  for (;;) {
    std::array<pollfd, 2> polled{};
    nfds_t count = 0;
    // Maps a slot of polled back to its index in fds. Once the first descriptor is closed, the
    // second moves to polled[0] and which[0] is 1.
    std::array<std::size_t, 2> which{};
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i]->fd < 0) continue;
      polled[count] = {fds[i]->fd, POLLIN, 0};
      which[count] = i;
      ++count;
    }
    if (count == 0) return;
    if (::poll(polled.data(), count, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (nfds_t j = 0; j < count; ++j) {
      // Tests for any event, not just POLLIN: a pipe whose writer has gone may report only
      // POLLHUP, and the read must still happen to see end of file.
      if (polled[j].revents == 0) continue;
      std::array<char, 65536> buffer;
      const ssize_t got = ::read(polled[j].fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) fail("read");
      if (got == 0) {
        // Sets the descriptor to -1, which leaves it out of the next round and in the end stops
        // the loop.
        fds[which[j]]->reset();
      } else {
        into[which[j]]->append(buffer.data(), static_cast<std::size_t>(got));
      }
    }
  }
}

}  // namespace

Finished run(const std::string& path, const std::vector<std::string>& args, Output output) {
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into words, so words must not change from here on. Building it before the fork
  // spares the child any allocation.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const Descriptor input = openCloseOnExec("/dev/null", O_RDONLY);
  const Descriptor full =
      output == Output::Full ? openCloseOnExec("/dev/full", O_WRONLY) : Descriptor();
  Pipe out;
  Pipe err;

  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    bool placed = ::dup2(input.fd, 0) == 0 && ::dup2(err.write.fd, 2) == 2;
    switch (output) {
      case Output::Pipe: placed = placed && ::dup2(out.write.fd, 1) == 1; break;
      case Output::Closed: placed = placed && ::close(1) == 0; break;
      case Output::Full: placed = placed && ::dup2(full.fd, 1) == 1; break;
    }
    // The copies made by dup2 do not inherit close-on-exec, so they survive while the originals
    // vanish. execv returns only on failure, which then ends as exit code 127.
    if (placed) ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  // While the parent holds a write end, the pipe never reaches end of file and drain would wait
  // forever.
  out.write.reset();
  err.write.reset();
  if (output != Output::Pipe) out.read.reset();
  Finished finished{0, {}, {}};
  // Must come before waitpid: a child blocked on a full pipe would never exit.
  drain({&out.read, &err.read}, {&finished.out, &finished.err});
  while (::waitpid(pid, &finished.status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  return finished;
}

bool exitedWith(int status, int code) {
  // The exit code means something only after a normal exit, so death by a signal is false for
  // every code.
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

}  // namespace Lib::Test
