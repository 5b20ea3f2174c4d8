// Tests of the user's interrupt and of the guard that lets it pass.
#include "check/Interrupt.hpp"

#include <signal.h>

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <type_traits>

#include "check/Guard.hpp"

namespace Check {
namespace {

// Checks that an interrupt is a pending flag, raised as an exception only where throwIfInterrupted
// is called, and that guard lets it through. guard turns other exceptions into text and gives no
// value when nothing was thrown. The interrupt escapes because its type lies outside
// std::exception and guard does not treat it as an unknown error either.
static_assert(!std::is_base_of_v<std::exception, UserInterrupt>,
              "a guard that catches std::exception must not catch the user's interrupt");

class Interrupt : public ::testing::Test {
 protected:
  // The flag outlives a single test, so it is cleared on both sides: a test neither inherits a
  // pending interrupt nor leaves one behind.
  void SetUp() override { clearInterrupt(); }
  void TearDown() override { clearInterrupt(); }
};

TEST_F(Interrupt, IsRaisedOnlyOnceNoted) {
  EXPECT_FALSE(interruptPending());
  EXPECT_NO_THROW(throwIfInterrupted());
  noteInterrupt();
  EXPECT_TRUE(interruptPending());
  EXPECT_THROW(throwIfInterrupted(), UserInterrupt);
  EXPECT_TRUE(interruptPending());  // raising it does not forget it
  clearInterrupt();
  EXPECT_NO_THROW(throwIfInterrupted());
}

// sigaction expects a function with C linkage, and the handler does nothing beyond setting the
// flag.
extern "C" void noteFromHandler(int) {
  noteInterrupt();
}

TEST_F(Interrupt, CanBeNotedFromASignalHandler) {
  struct sigaction handler {};
  struct sigaction before {};
  handler.sa_handler = noteFromHandler;
  sigemptyset(&handler.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &handler, &before), 0);
  ASSERT_EQ(::raise(SIGINT), 0);  // delivered before raise returns, on this thread
  // The earlier action is put back before the result is checked, so a failed check cannot leave
  // this handler installed.
  sigaction(SIGINT, &before, nullptr);
  EXPECT_TRUE(interruptPending());
}

TEST(Guard, HandsOnTheMessageOfWhatItCatches) {
  EXPECT_EQ(guard([] {}), std::nullopt);
  EXPECT_EQ(guard([] { throw std::runtime_error("boom"); }), std::optional<std::string>("boom"));
  EXPECT_EQ(guard([] { throw std::out_of_range("multi\nline\n"); }),
            std::optional<std::string>("multi\nline\n"));
  // A thrown int has no message to hand on, so a fixed text stands in for it.
  EXPECT_EQ(guard([] { throw 42; }), std::optional<std::string>(unknownErrorText));
}

TEST_F(Interrupt, PassesThroughTheGuard) {
  EXPECT_THROW((void)guard([] { throw UserInterrupt{}; }), UserInterrupt);
  // The second case takes the route used in practice, where the exception comes from a pending
  // flag instead of a direct throw.
  noteInterrupt();
  EXPECT_THROW((void)guard([] { throwIfInterrupted(); }), UserInterrupt);
}

}  // namespace
}  // namespace Check
