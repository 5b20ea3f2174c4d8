// Child processes with chosen standard streams.
#include "tests/support/Child.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Children are started either by posix_spawn of a program or by a fork that runs a function, and
// in both cases descriptors 1 and 2 are first replaced or closed as the given Streams say. The
// caller makes a Pipe or Terminal, passes its descriptor in Streams, and later hands the pid to
// finish, which drains the pipes and reaps the child. The pid is the only link between these
// steps, so each child has to be waited for once by its starter. System call failures surface as
// std::system_error.
extern char** environ;

namespace Child {

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Resetting fd to -1 makes a second close a no-op, so a destructor may follow an explicit close
// without hitting a descriptor number that has since been reused.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Pipe::Pipe() {
  int fds[2];
  // Close-on-exec keeps a spawned program from inheriting the write end, which would hold off end
  // of file for the reader. The copies dup2 makes on 1 and 2 lack the flag and survive exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe2");
  read = fds[0];
  write = fds[1];
}
Pipe::~Pipe() {
  closeRead();
  closeWrite();
}
void Pipe::closeRead() {
  closeFd(read);
}
void Pipe::closeWrite() {
  closeFd(write);
}

Terminal::Terminal() {
  primary = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (primary < 0 || ::grantpt(primary) != 0 || ::unlockpt(primary) != 0) fail("posix_openpt");
  secondary = ::open(::ptsname(primary), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (secondary < 0) fail("open pts");
  termios mode{};
  if (::tcgetattr(secondary, &mode) != 0) fail("tcgetattr");
  ::cfmakeraw(&mode);
  if (::tcsetattr(secondary, TCSANOW, &mode) != 0) fail("tcsetattr");
}
Terminal::~Terminal() {
  closeSecondary();
  closeFd(primary);
}
void Terminal::closeSecondary() {
  closeFd(secondary);
}

pid_t spawn(const std::string& path, const std::vector<std::string>& argv, Streams streams) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const int targets[] = {1, 2};
  const int sources[] = {streams.out, streams.err};
  for (int i = 0; i < 2; ++i) {
    if (sources[i] < 0) {
      posix_spawn_file_actions_addclose(&actions, targets[i]);
    } else {
      posix_spawn_file_actions_adddup2(&actions, sources[i], targets[i]);
    }
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno, so fail would report the wrong
  // cause here.
  if (error != 0) throw std::system_error(error, std::generic_category(), "posix_spawn");
  return pid;
}

pid_t forkRunning(int (*body)(), Streams streams) {
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    const int targets[] = {1, 2};
    const int sources[] = {streams.out, streams.err};
    for (int i = 0; i < 2; ++i) {
      if (sources[i] < 0) {
        ::close(targets[i]);
      } else {
        ::dup2(sources[i], targets[i]);
      }
    }
    // _Exit skips atexit handlers and stdio flushing, so output the parent had buffered before the
    // fork is not written a second time. A body that uses stdio must flush it itself.
    std::_Exit(body());
  }
  return pid;
}

std::string readAll(int fd, std::size_t chunk) {
  std::string text;
  std::vector<char> buffer(chunk);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      text.append(buffer.data(), static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return text;  // end of file, or EIO once a terminal's other side has closed
    }
  }
}

void waitUntilAsleep(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  for (int tries = 0; tries < 10000; ++tries) {
    std::ifstream stat(path);
    std::string line;
    if (!std::getline(stat, line)) return;  // gone already
    // The state follows the command name in parentheses, a name that may hold a ')' itself.
    const std::size_t close = line.rfind(')');
    // The state letter sits two past the last parenthesis: in "42 (a) b) S 1" that is index 8, and
    // index 10 holds S. A zombie, Z, has ended but is still unreaped, so waitFor still works on
    // it.
    const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
    if (state == 'S' || state == 'Z') return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  return status;
}

Finished finish(pid_t pid, Pipe& out, Pipe& err) {
  // The parent's own write ends must go first, or the reads below would never reach end of file.
  // Waiting comes after reading, since a child blocked on a full pipe could not exit.
  out.closeWrite();
  err.closeWrite();
  Finished finished{0, readAll(out.read), readAll(err.read)};
  finished.status = waitFor(pid);
  return finished;
}

bool exitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}
bool killedBy(int status, int signal) {
  return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

}  // namespace Child
