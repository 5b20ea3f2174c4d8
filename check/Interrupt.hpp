// The user's interrupt: a flag set from the signal handler, and the error that carries it.
#pragma once

namespace Check {

/// Raised at the next safe point after the user's interrupt. Deliberately not a
/// std::exception: guards that catch errors of a computation let it pass.
struct UserInterrupt {};

/// Marks the user's interrupt as pending. Async-signal-safe (a lock-free atomic store): this
/// is what a SIGINT handler calls.
void noteInterrupt() noexcept;

/// Whether the user's interrupt is pending.
bool interruptPending() noexcept;

/// Raises UserInterrupt when the user's interrupt is pending; otherwise does nothing.
void throwIfInterrupted();

/// Forgets a pending interrupt, for a caller that has handled it and goes on (tests do).
void clearInterrupt() noexcept;

}  // namespace Check
