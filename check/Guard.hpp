// The guard: runs a computation and turns any error but the user's interrupt into its message.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "check/Interrupt.hpp"

namespace Check {

/// The message handed on for an error that is not a std::exception.
inline constexpr std::string_view unknownErrorText = "unknown exception (not a std::exception)";

/// Runs computation(). Returns nothing when it returns, or the message of the error it raised:
/// what() of a std::exception, unknownErrorText for anything else. UserInterrupt is never
/// caught: it passes on to the caller.
template <class F>
std::optional<std::string> guard(F&& computation) {
  try {
    std::forward<F>(computation)();
    return std::nullopt;
  } catch (const UserInterrupt&) {
    throw;
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string(unknownErrorText);
  }
}

}  // namespace Check
