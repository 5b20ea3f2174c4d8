// Tests of the integer shrinker's order, its extremes and its end.
#include "check/Shrink.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace Check {
namespace {

constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();

std::vector<std::int64_t> all(std::int64_t x) {
  IntShrinks shrinks(x);
  // Calls next() until it returns nullopt, so a sequence that never ended would hang the test
  // rather than fail it.
  std::vector<std::int64_t> out;
  while (const auto c = shrinks.next()) out.push_back(*c);
  return out;
}

struct Row {
  std::int64_t x;
  std::vector<std::int64_t> candidates;
};

TEST(IntShrinks, GivesTheCandidatesInOrder) {
  // After the sign flip of a negative x, each row follows x minus a distance that starts at x and
  // halves, rounding toward zero: 5 gives 5 - 5 = 0, 5 - 2 = 3 and 5 - 1 = 4.
  const std::vector<Row> table{
      {0, {}},
      {1, {0}},
      {-1, {1, 0}},
      {2, {0, 1}},
      {-3, {3, 0, -2}},
      {5, {0, 3, 4}},
      {10, {0, 5, 8, 9}},
      {-10, {10, 0, -5, -8, -9}},
      {100, {0, 50, 75, 88, 94, 97, 99}},
      {-99, {99, 0, -50, -75, -87, -93, -96, -98}},
  };
  for (const Row& row : table) EXPECT_EQ(all(row.x), row.candidates) << "x = " << row.x;
}

TEST(IntShrinks, HandlesTheLargestInt) {
  const std::vector<std::int64_t> c = all(maxInt);
  ASSERT_EQ(c.size(), 63u);
  EXPECT_EQ(c[0], 0);
  for (std::size_t k = 1; k <= 62; ++k) {
    // Computed unsigned because 2^63 does not fit the signed type; the difference is at most 2^63
    // - 2, so the cast back keeps its value.
    EXPECT_EQ(c[k], static_cast<std::int64_t>((1ull << 63) - (1ull << (63 - k)))) << k;
  }
  EXPECT_EQ(c.back(), maxInt - 1);
}

TEST(IntShrinks, HandlesTheSmallestIntWithoutNegatingIt) {
  const std::vector<std::int64_t> c = all(minInt);
  ASSERT_EQ(c.size(), 64u);
  EXPECT_EQ(c[0], 0);
  // Starts at 1 because k = 0 would cast 2^63, which is out of range.
  for (std::size_t k = 1; k <= 63; ++k) {
    // -2^63 + 2^(63-k), computed without overflow.
    EXPECT_EQ(c[k], minInt + static_cast<std::int64_t>(1ull << (63 - k))) << k;
  }
  EXPECT_EQ(c.back(), -maxInt);
}

TEST(IntShrinks, MovesStrictlyTowardZeroWithoutRepeating) {
  std::vector<std::int64_t> xs{minInt, minInt + 1, maxInt, maxInt - 1, -2, 3, 1000, -4097};
  for (std::int64_t x = -300; x <= 300; ++x) xs.push_back(x);
  for (std::int64_t x : xs) {
    std::vector<std::int64_t> c = all(x);
    // The mirrored value lies across zero, so it is checked and removed before the range check
    // below; minInt has none, as -minInt overflows.
    if (x < 0 && x != minInt) {
      ASSERT_FALSE(c.empty());
      EXPECT_EQ(c.front(), -x);
      c.erase(c.begin());
    }
    const std::set<std::int64_t> distinct(c.begin(), c.end());
    EXPECT_EQ(distinct.size(), c.size()) << x;
    for (std::int64_t v : c) {
      // For x = 0 the second condition can never hold, so even one candidate would fail.
      EXPECT_TRUE(x > 0 ? (v >= 0 && v < x) : (v <= 0 && v > x)) << x << " gave " << v;
    }
  }
}

TEST(IntShrinks, StaysEndedAfterTheLastCandidate) {
  IntShrinks shrinks(1);
  EXPECT_EQ(shrinks.next(), std::optional<std::int64_t>(0));
  EXPECT_EQ(shrinks.next(), std::nullopt);
  EXPECT_EQ(shrinks.next(), std::nullopt);
}

TEST(IntShrinks, CopiesGoOnIndependently) {
  IntShrinks a(10);
  (void)a.next();
  // Copied after the 0 was taken, so both must give 5 next, and advancing a must not move b.
  IntShrinks b = a;
  EXPECT_EQ(a.next(), std::optional<std::int64_t>(5));
  EXPECT_EQ(b.next(), std::optional<std::int64_t>(5));
}

}  // namespace
}  // namespace Check
