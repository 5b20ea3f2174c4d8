// The pending-interrupt flag.
#include "check/Interrupt.hpp"

#include <atomic>

namespace Check {

namespace {

// Set from a signal handler, so it must be lock-free; constant-initialised, so it is ready
// before any handler can run.
std::atomic<bool> pending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void noteInterrupt() noexcept {
  pending.store(true);
}

bool interruptPending() noexcept {
  return pending.load();
}

void throwIfInterrupted() {
  if (interruptPending()) throw UserInterrupt{};
}

void clearInterrupt() noexcept {
  pending.store(false);
}

}  // namespace Check
