// Uniform draws over a seed, and the process-wide generator with its seeding from the system.
#include "check/Random.hpp"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace Check {

void detail::throwEmptyRange() {
  throw std::invalid_argument("uniformInt: empty range (lo > hi)");
}

namespace {

std::uint64_t clockMix() noexcept {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  // Microseconds since the epoch; the two words mixed in below are spread over all 64 bits, so
  // small clock or process numbers alter high bits too.
  std::uint64_t v =
      static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_usec);
  v ^= mix64(static_cast<std::uint64_t>(std::clock()));
  v ^= mix64(static_cast<std::uint64_t>(::getpid()) + goldenGamma);
  return v;
}

}  // namespace

std::uint64_t entropyWord(const char* path) noexcept {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return clockMix();
  unsigned char bytes[sizeof(std::uint64_t)];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
    // Must come before the n <= 0 test: a read cut short by a signal would otherwise end the loop
    // and yield the fallback.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got < sizeof bytes) return shortReadFallback;
  std::uint64_t v = 0;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

Seed splitGlobal() {
  static std::mutex guard;
  static Seed global = seedFrom(entropyWord("/dev/urandom"));
  // The static's own initialisation is already thread-safe; the lock makes split and store one
  // step, so two threads cannot be given the same half.
  const std::lock_guard<std::mutex> lock(guard);
  const auto [kept, given] = split(global);
  global = kept;
  return given;
}

}  // namespace Check
