// Running a program as a child process with chosen standard output, and collecting what it wrote.
#pragma once

#include <string>
#include <vector>

namespace Lib::Test {

/// What the child's standard output is.
enum class Output {
  Pipe,    // read by the parent
  Closed,  // descriptor 1 closed before exec
  Full,    // /dev/full: every write fails with ENOSPC
};

/// How a child ended and what it wrote. status is the raw wait status; out is empty unless
/// standard output was a pipe.
struct Finished {
  int status;
  std::string out;
  std::string err;
};

/// Runs path with args (argv[0] is path) through fork and exec; standard input is /dev/null,
/// standard error a pipe. Reads both pipes to the end, then waits for the child. Throws
/// std::system_error when a pipe, the fork or the wait fails; a failed exec shows as status 127.
Finished run(const std::string& path, const std::vector<std::string>& args, Output output);

/// Whether status is that of a normal exit with code.
bool exitedWith(int status, int code);

}  // namespace Lib::Test
