// SplitMix64: the splittable pseudo-random generator, uniform integers, and the process-wide seed.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

namespace Check {

/// A generator state: an immutable value; every operation returns new seeds.
struct Seed {
  std::uint64_t state;
  std::uint64_t gamma;  // the odd increment added at every step
  friend bool operator==(const Seed&, const Seed&) = default;
};

/// The increment of the generator that seedFrom starts from: 2^64 divided by the golden ratio.
inline constexpr std::uint64_t goldenGamma = 0x9e3779b97f4a7c15;

/// The number of one bits of x. Counted here rather than by std::popcount, which becomes a
/// library call on processors of the x86-64 baseline, and every split needs one.
constexpr int bitCount(std::uint64_t x) noexcept {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0f;
  return static_cast<int>((x * 0x0101010101010101) >> 56);
}

/// The 64-bit finaliser applied to every state to give a drawn word.
constexpr std::uint64_t mix64(std::uint64_t z) noexcept {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

/// The increment of a new generator made from z: odd, and with enough bit changes that
/// successive states do not look alike.
constexpr std::uint64_t mixGamma(std::uint64_t z) noexcept {
  z = (z ^ (z >> 33)) * 0xff51afd7ed558ccd;
  z = (z ^ (z >> 33)) * 0xc4ceb9fe1a85ec53;
  z = (z ^ (z >> 33)) | 1;
  if (bitCount(z ^ (z >> 1)) < 24) z ^= 0xaaaaaaaaaaaaaaaa;
  return z;
}

/// One drawn word and the seed advanced past it.
constexpr std::pair<std::uint64_t, Seed> nextWord(Seed s) noexcept {
  const std::uint64_t state = s.state + s.gamma;
  return {mix64(state), Seed{state, s.gamma}};
}

/// Two independent seeds: first the continuation of s (same gamma, state advanced by the split),
/// second the new generator that the split creates.
constexpr std::pair<Seed, Seed> split(Seed s) noexcept {
  const std::uint64_t s1 = s.state + s.gamma;
  const std::uint64_t s2 = s1 + s.gamma;
  return {Seed{s2, s.gamma}, Seed{mix64(s1), mixGamma(s2)}};
}

/// The seed that the 64-bit value v names; equal values give equal seeds.
constexpr Seed seedFrom(std::uint64_t v) noexcept {
  return Seed{mix64(v), mixGamma(v + goldenGamma)};
}

namespace detail {
[[noreturn]] void throwEmptyRange();
}  // namespace detail

/// A uniform, unbiased integer in [lo, hi], both included, drawn from s (several words when a
/// masked draw falls outside the range: fewer than two on average). Any 64-bit range is allowed,
/// the full one included. Raises std::invalid_argument when lo > hi.
inline std::int64_t uniformInt(Seed s, std::int64_t lo, std::int64_t hi) {
  if (lo > hi) detail::throwEmptyRange();
  // Width minus one, in unsigned arithmetic so that the full range does not overflow.
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  if (span == 0) return lo;
  const std::uint64_t mask = std::numeric_limits<std::uint64_t>::max() >> std::countl_zero(span);
  for (;;) {
    const auto [word, rest] = nextWord(s);
    s = rest;
    const std::uint64_t offset = word & mask;
    if (offset <= span) return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + offset);
  }
}

/// Splits the process-wide generator as one indivisible update (safe from any thread): the
/// generator keeps the first half and the caller gets the second. The generator is made at the
/// first call, from entropyWord("/dev/urandom").
Seed splitGlobal();

/// What entropyWord yields when the device gives fewer than 8 bytes.
inline constexpr std::uint64_t shortReadFallback = 0x2545f4914f6cdd1d;

/// A 64-bit seed value from the random device at path: its first 8 bytes (in memory order);
/// shortReadFallback when fewer come; a mix of the time of day, the processor time used and
/// the process id when the device cannot be opened. Never raises.
std::uint64_t entropyWord(const char* path) noexcept;

}  // namespace Check
