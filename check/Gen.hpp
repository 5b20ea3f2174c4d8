// Generators: pure functions of a seed and a size, and the combinators that build them.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <utility>

#include "check/Random.hpp"

namespace Check {

/// A generator of T, type-erased. Any callable T(Seed, std::int64_t) serves where a generator
/// is expected; this form is for storing one. The same seed and size always give the same value.
template <class T>
using Gen = std::function<T(Seed, std::int64_t)>;

/// The generator g with g(s, z) = f(z)(s, z): f chooses a generator by the size it is run at.
template <class F>
auto sized(F f) {
  return [f = std::move(f)](Seed s, std::int64_t size) { return f(size)(s, size); };
}

/// Uniform choice: splits s, draws an index in [0, gens.size()) from the first half and runs
/// that generator with the second half and the same size. Allocates nothing of its own.
/// Raises std::invalid_argument when gens is empty.
template <class G>
auto oneof(std::span<const G> gens, Seed s, std::int64_t size) {
  if (gens.empty()) throw std::invalid_argument("oneof: no generator to choose from");
  const auto [choice, rest] = split(s);
  const std::int64_t last = static_cast<std::int64_t>(gens.size() - 1);
  const auto index = static_cast<std::size_t>(uniformInt(choice, 0, last));
  return gens[index](rest, size);
}

/// A uniform integer in [-size, size] (0 at size 0), drawn from s itself, unsplit. A negative
/// size counts as its magnitude, the smallest one as the largest Int: [-max, max].
inline std::int64_t arbitraryInt(Seed s, std::int64_t size) {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  const std::int64_t bound = size >= 0 ? size : (size < -largest ? largest : -size);
  return uniformInt(s, -bound, bound);
}

}  // namespace Check
