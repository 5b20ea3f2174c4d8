// The integer generator.
#include "check/Gen.hpp"

#include <limits>

namespace Check {

std::int64_t arbitraryInt(Seed s, std::int64_t size) {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  // Negating the smallest 64-bit integer would overflow, so it takes largest instead; size -5
  // gives bound 5.
  const std::int64_t bound = size >= 0 ? size : (size < -largest ? largest : -size);
  return uniformInt(s, -bound, bound);
}

}  // namespace Check
