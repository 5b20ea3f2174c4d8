// Running programs and functions in child processes, for tests of the process's behaviour.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Child {

/// A pipe whose ends are closed on exec; both ends are closed when it goes.
struct Pipe {
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void closeRead();
  void closeWrite();
  int read = -1;
  int write = -1;
};

/// A pseudo-terminal in raw mode, so that every byte written to it arrives unchanged.
struct Terminal {
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  void closeSecondary();
  int primary = -1;
  int secondary = -1;
};

/// What a child's standard output or error is: a descriptor to put there, or closed (-1).
struct Streams {
  int out = -1;
  int err = -1;
};

/// Starts path with argv (argv[0] included) and the given standard streams; standard input
/// is /dev/null. Returns the child's process id.
pid_t spawn(const std::string& path, const std::vector<std::string>& argv, Streams streams);

/// Forks a child that puts streams in place, runs body and exits with its result.
pid_t forkRunning(int (*body)(), Streams streams);

/// Reads fd until end of file (or, on a terminal, until its other side is gone), at most chunk
/// bytes a read: a small chunk makes a slow reader.
std::string readAll(int fd, std::size_t chunk = 65536);

/// Waits until pid sleeps (blocked in a system call) or has ended, as /proc/<pid>/stat tells;
/// gives up after ten seconds, a safety net against a child that never does either.
void waitUntilAsleep(pid_t pid);

/// Waits for pid and returns its wait status.
int waitFor(pid_t pid);

/// How a child ended and what it wrote.
struct Finished {
  int status;
  std::string out;
  std::string err;
};

/// Closes this side's write ends of the child's output pipes, reads both to the end and waits
/// for the child.
Finished finish(pid_t pid, Pipe& out, Pipe& err);

/// Whether a wait status is that of a normal exit with code.
bool exitedWith(int status, int code);
/// Whether a wait status is that of an end by signal.
bool killedBy(int status, int signal);

}  // namespace Child
