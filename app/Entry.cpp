// What happens around main: signals at the start, flushes and the status at the end.
#include "app/Entry.hpp"

#include <limits.h>
#include <signal.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string_view>

#include "check/Interrupt.hpp"
#include "check/Stream.hpp"

namespace Main {

namespace {

void onInterrupt(int) {
  Check::noteInterrupt();
}
void onBrokenPipe(int) {}

void installHandlers() {
  struct sigaction interrupt {};
  interrupt.sa_handler = onInterrupt;
  // No SA_RESTART: a write blocked on a full terminal must return, so the interrupt is seen.
  // SA_RESETHAND: the first delivery restores the default, so a second interrupt kills.
  interrupt.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);

  struct sigaction brokenPipe {};
  brokenPipe.sa_handler = onBrokenPipe;
  brokenPipe.sa_flags = SA_RESTART;
  sigemptyset(&brokenPipe.sa_mask);
  sigaction(SIGPIPE, &brokenPipe, nullptr);
}

void flushQuietly(Check::OutStream& stream) noexcept {
  try {
    stream.flush();
  } catch (...) {  // the process is ending; there is no one left to tell
  }
}

void flushBoth() noexcept {
  flushQuietly(Check::standardOutput());
  flushQuietly(Check::standardError());
}

// Writes the pieces on standard error as one write, so that no other output comes between
// them; a text longer than PIPE_BUF, which no single write keeps whole on a pipe anyway, goes
// in writes of PIPE_BUF bytes. Nothing is allocated here, so a message can always be made; a
// failing standard error leaves nothing more to say.
void tellStandardError(std::initializer_list<std::string_view> pieces) noexcept {
  try {
    Check::OutStream& err = Check::standardError();
    std::array<char, PIPE_BUF> text;
    std::size_t used = 0;
    for (std::string_view piece : pieces) {
      while (!piece.empty()) {
        if (used == text.size()) {
          err.write({text.data(), used});
          used = 0;
        }
        const std::size_t taken = piece.copy(text.data() + used, text.size() - used);
        used += taken;
        piece.remove_prefix(taken);
      }
    }
    err.write({text.data(), used});
    err.flush();
  } catch (...) {
  }
}

// "<name>: <message>\n", or an apology when the error carries no message to show.
void reportError(const char* name, const char* message) noexcept {
  if (message != nullptr) {
    tellStandardError({name, ": ", message, "\n"});
    return;
  }
  tellStandardError({name, ": ", "encountered an exception while trying to report an exception.",
                     "\n",
                     "One possible reason for this is that we failed while trying to encode an "
                     "error message. Check that your locale is configured properly.",
                     "\n"});
}

sigset_t interruptOnly() noexcept {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  return interrupt;
}

[[noreturn]] void endByInterrupt() {
  signal(SIGINT, SIG_DFL);
  const sigset_t interrupt = interruptOnly();
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
  raise(SIGINT);
  std::_Exit(130);  // not reached: the default action ends the process
}

// Once body is over nothing looks at the flag any more, so an interrupt noted by now ends the
// process here, and a later one must kill by default. SIGINT is held back while the handler is
// taken away: one that comes meanwhile stays pending and kills when it is let through.
void endInterruptHandling() {
  const sigset_t interrupt = interruptOnly();
  sigprocmask(SIG_BLOCK, &interrupt, nullptr);
  signal(SIGINT, SIG_DFL);
  if (Check::interruptPending()) endByInterrupt();
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
}

// The end of every way out but the user's interrupt: the flushes write nothing once an
// interrupt is pending, and then the interrupt wins over the status and any message.
void finish() {
  flushBoth();
  endInterruptHandling();
}

}  // namespace

const char* programName(const char* argv0) noexcept {
  if (argv0 == nullptr) return "exprcheck";
  const char* slash = std::strrchr(argv0, '/');
  const char* name = slash == nullptr ? argv0 : slash + 1;
  return *name == '\0' ? "exprcheck" : name;
}

int runProcess(const char* argv0, void (*body)()) {
  installHandlers();
  const char* name = programName(argv0);
  try {
    body();
    finish();
    return 0;
  } catch (const Check::UserInterrupt&) {
    flushBoth();
    endByInterrupt();
  } catch (const Check::BrokenPipe& e) {
    finish();
    if (e.stream() == Check::standardOutput().name()) return 0;
    reportError(name, e.what());
    return 1;
  } catch (const std::exception& e) {
    finish();
    reportError(name, e.what());
    return 1;
  } catch (...) {
    finish();
    reportError(name, nullptr);
    return 1;
  }
}

}  // namespace Main
