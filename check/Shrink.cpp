// The integer shrinker.
#include "check/Shrink.hpp"

#include <limits>

namespace Check {

IntShrinks::IntShrinks(std::int64_t x) noexcept : x_(x), h_(x / 2), stage_(Stage::Zero) {
  if (x == 0) {
    stage_ = Stage::Done;
  } else if (x < 0 && x != std::numeric_limits<std::int64_t>::min()) {
    stage_ = Stage::Negation;
  }
}

std::optional<std::int64_t> IntShrinks::next() noexcept {
  switch (stage_) {
    case Stage::Negation: stage_ = Stage::Zero; return -x_;
    case Stage::Zero: stage_ = Stage::Halves; return 0;
    case Stage::Halves: {
      if (h_ == 0) break;
      // x and h share a sign and |h| <= |x| / 2, so x - h cannot overflow.
      const std::int64_t candidate = x_ - h_;
      h_ /= 2;
      return candidate;
    }
    case Stage::Done: break;
  }
  stage_ = Stage::Done;
  return std::nullopt;
}

}  // namespace Check
