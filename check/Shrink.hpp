// The integer shrinker: the ordered candidates of an Int, one at a time.
#pragma once

#include <cstdint>
#include <optional>

namespace Check {

/// The shrink candidates of x, in order: -x when x is negative and -x is positive (never for
/// the smallest Int), then 0, then x - h for h = x / 2, x / 4, ... (each halving truncating
/// toward zero) while h is not 0. 0 has none. Every candidate after -x lies strictly between 0
/// and x or is 0; no arithmetic overflows. At most 64 candidates, each O(1).
class IntShrinks {
 public:
  explicit IntShrinks(std::int64_t x) noexcept;

  /// The next candidate, or nothing once the sequence has ended (and on every later call).
  std::optional<std::int64_t> next() noexcept;

 private:
  enum class Stage : unsigned char { Negation, Zero, Halves, Done };
  std::int64_t x_;
  std::int64_t h_;  // the part to take away next while halving
  Stage stage_;
};

}  // namespace Check
