// Tests of the generator combinators and the integer generator.
#include "check/Gen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <span>
#include <stdexcept>
#include <vector>

namespace Check {
namespace {

// Checks the generators against the seed primitives they are built on: the expected value is
// recomputed with uniformInt or split from the same seed and compared. This pins down how each
// seed is used as well as the range of results. Seeds come from consecutive numbers through
// seedFrom, so every run draws the same values. Generators that record their arguments show what
// the combinators pass on.
constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();

TEST(ArbitraryInt, IsZeroAtSizeZero) {
  for (std::uint64_t i = 0; i < 200; ++i) EXPECT_EQ(arbitraryInt(seedFrom(i), 0), 0);
}

TEST(ArbitraryInt, DrawsFromTheSeedItselfOverMinusSizeToSize) {
  for (std::int64_t size : {1, 5, 99}) {
    std::set<std::int64_t> seen;
    for (std::uint64_t i = 0; i < 3000; ++i) {
      const Seed s = seedFrom(i);
      const std::int64_t v = arbitraryInt(s, size);
      ASSERT_EQ(v, uniformInt(s, -size, size));  // the seed is not split first
      seen.insert(v);
    }
    // Both ends are included, so size 5 must give the 11 values from -5 to 5. At size 99 the 3000
    // draws have to cover 199 values.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(2 * size + 1));
    EXPECT_EQ(*seen.begin(), -size);
    EXPECT_EQ(*seen.rbegin(), size);
  }
}

TEST(ArbitraryInt, TakesTheMagnitudeOfANegativeSize) {
  for (std::uint64_t i = 0; i < 500; ++i) {
    const Seed s = seedFrom(i);
    EXPECT_EQ(arbitraryInt(s, -7), arbitraryInt(s, 7));
    // The magnitude of minInt does not fit in 64 signed bits, so maxInt takes its place. The range
    // is then -maxInt to maxInt, which is why minInt itself is never drawn.
    EXPECT_EQ(arbitraryInt(s, minInt), arbitraryInt(s, maxInt));
    EXPECT_GT(arbitraryInt(s, minInt), minInt);
  }
}

// A generator that reports what it was run with.
struct Recorder {
  int index;
  std::vector<Seed>* seeds;
  std::vector<std::int64_t>* sizes;
  // The call is const because the generators sit in a const array. It can still record, since it
  // writes through the pointers to vectors owned by the test.
  int operator()(Seed s, std::int64_t size) const {
    seeds->push_back(s);
    sizes->push_back(size);
    return index;
  }
};

TEST(OneOf, DrawsTheIndexFromTheFirstHalfAndRunsTheChoiceOnTheSecond) {
  std::vector<Seed> seeds;
  std::vector<std::int64_t> sizes;
  const std::array<Recorder, 4> gens{
      {{0, &seeds, &sizes}, {1, &seeds, &sizes}, {2, &seeds, &sizes}, {3, &seeds, &sizes}}};
  for (std::uint64_t i = 0; i < 300; ++i) {
    const Seed s = seedFrom(i);
    // The index and the chosen generator must use different halves. If both used s, the generated
    // value would depend on which alternative was picked.
    const auto [first, second] = split(s);
    const int chosen = oneof(std::span<const Recorder>(gens), s, 42);
    EXPECT_EQ(chosen, uniformInt(first, 0, 3));
    ASSERT_EQ(seeds.size(), i + 1);  // exactly one generator ran
    EXPECT_EQ(seeds.back(), second);
    EXPECT_EQ(sizes.back(), 42);
  }
}

TEST(OneOf, ChoosesEachAlternativeAboutEquallyOften) {
  std::vector<Seed> seeds;
  std::vector<std::int64_t> sizes;
  const std::array<Recorder, 4> gens{
      {{0, &seeds, &sizes}, {1, &seeds, &sizes}, {2, &seeds, &sizes}, {3, &seeds, &sizes}}};
  std::array<int, 4> counts{};
  constexpr int draws = 40000;
  for (int i = 0; i < draws; ++i) {
    const Seed s = seedFrom(static_cast<std::uint64_t>(i));
    ++counts[static_cast<std::size_t>(oneof(std::span<const Recorder>(gens), s, 0))];
  }
  // Each count may differ from 10000 by at most 800.
  for (int c : counts) EXPECT_NEAR(c, draws / 4, draws / 50);
}

TEST(OneOf, RaisesOnAnEmptyList) {
  const std::span<const Gen<int>> none;
  // With no alternatives there is no valid index to draw, so the call must throw before it runs
  // anything.
  EXPECT_THROW(oneof(none, seedFrom(1), 3), std::invalid_argument);
}

TEST(OneOf, AcceptsTypeErasedGenerators) {
  const std::vector<Gen<std::int64_t>> gens{[](Seed, std::int64_t) { return std::int64_t{-1}; },
                                            arbitraryInt};
  std::set<std::int64_t> seen;
  for (std::uint64_t i = 0; i < 200; ++i) {
    seen.insert(oneof(std::span<const Gen<std::int64_t>>(gens), seedFrom(i), 0));
  }
  // At size 0 arbitraryInt can only give 0, and the other generator always gives -1. Finding both
  // values therefore shows that both alternatives ran.
  EXPECT_EQ(seen, (std::set<std::int64_t>{-1, 0}));
}

TEST(Sized, HandsTheSizeToTheChoiceOfGenerator) {
  std::vector<std::int64_t> asked;
  const auto g = sized([&asked](std::int64_t size) {
    asked.push_back(size);
    // The size is captured by value because the inner generator runs after the outer function has
    // returned. Multiplying runSize by 1000 makes the size passed at run time visible in the
    // result: 9 adds 9000.
    return [size](Seed s, std::int64_t runSize) { return arbitraryInt(s, size) + runSize * 1000; };
  });
  const Seed s = seedFrom(5);
  EXPECT_EQ(g(s, 9), arbitraryInt(s, 9) + 9000);  // the same seed and size reach the inner one
  // The outer function was asked once for the one run so far. The type-erased call below asks it
  // again, so this check has to come first.
  EXPECT_EQ(asked, std::vector<std::int64_t>{9});
  const Gen<std::int64_t> erased = g;
  EXPECT_EQ(erased(s, 0), 0);
}

}  // namespace
}  // namespace Check
