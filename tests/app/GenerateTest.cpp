// Tests of the random expression generator: bounds, distribution and seed plumbing.
#include "app/Generate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "check/Gen.hpp"
#include "tests/app/Printers.hpp"

namespace Main {
namespace {

// Fixed seeds, so every run of the tests draws the same trees.
Check::Seed seedNumber(std::uint64_t i) {
  return Check::seedFrom(i);
}

struct Shape {
  Int depth = 0;  // operator nesting
  Int nodes = 0;
  Int smallestLiteral = 0;
  Int largestLiteral = 0;
};

Shape shapeOf(const Exp& e) {
  if (e.tag() == Tag::ANum) return {0, 1, e.value(), e.value()};
  const Shape l = shapeOf(e.left());
  const Shape r = shapeOf(e.right());
  return {1 + std::max(l.depth, r.depth), 1 + l.nodes + r.nodes,
          std::min(l.smallestLiteral, r.smallestLiteral),
          std::max(l.largestLiteral, r.largestLiteral)};
}

TEST(DrawExp, AtSizeZeroIsTheLiteralZero) {
  for (std::uint64_t i = 0; i < 200; ++i) EXPECT_EQ(show(drawExp(seedNumber(i), 0)), "ANum 0");
}

TEST(DrawExp, StaysWithinTheBoundsOfSize99) {
  Int deepest = 0;
  Int largest = 0;
  for (std::uint64_t i = 0; i < 3000; ++i) {
    const Shape s = shapeOf(drawExp(seedNumber(i), 99));
    EXPECT_LE(s.depth, 7);
    EXPECT_LE(s.nodes, 255);
    EXPECT_GE(s.smallestLiteral, -99);
    EXPECT_LE(s.largestLiteral, 99);
    deepest = std::max(deepest, s.depth);
    largest = std::max(largest, s.nodes);
  }
  EXPECT_EQ(deepest, 7);  // the bound is reached, not just respected
  EXPECT_GT(largest, 100);
}

TEST(GenExp, ParameterAndSizeAreIndependent) {
  for (std::uint64_t i = 0; i < 500; ++i) {
    const Shape leaves = shapeOf(genExp(0)(seedNumber(i), 50));
    EXPECT_EQ(leaves.nodes, 1);
    EXPECT_GE(leaves.smallestLiteral, -50);
    EXPECT_LE(leaves.largestLiteral, 50);

    const Shape zeros = shapeOf(genExp(99)(seedNumber(i), 0));
    EXPECT_EQ(zeros.smallestLiteral, 0);
    EXPECT_EQ(zeros.largestLiteral, 0);
    EXPECT_LE(zeros.depth, 7);
  }
}

TEST(GenExp, PutsEachVariantAtTheRootInAQuarterOfDraws) {
  std::array<int, 4> roots{};
  const int draws = 8000;
  for (std::uint64_t i = 0; i < draws; ++i) {
    const Exp e = genExp(1)(seedNumber(i), 10);
    ++roots[static_cast<std::size_t>(e.tag())];
    EXPECT_LE(shapeOf(e).depth, 1);
  }
  for (int count : roots) {
    EXPECT_GT(count, draws / 4 - 250);
    EXPECT_LT(count, draws / 4 + 250);
  }
}

TEST(GenExp, SameSeedAndSizeGiveTheSameTree) {
  for (std::uint64_t i = 0; i < 100; ++i) {
    EXPECT_EQ(drawExp(seedNumber(i), 77), drawExp(seedNumber(i), 77));
    EXPECT_EQ(genExp(40)(seedNumber(i), 9), genExp(40)(seedNumber(i), 9));
  }
}

// genExp(1) by hand from the runner's facilities: the index from the first half of the split,
// a leaf from the second half, operands from the first halves of two further splits.
Exp genExpOneByHand(Check::Seed s, Int size) {
  const auto [choice, rest] = Check::split(s);
  const Int index = Check::uniformInt(choice, 0, 3);
  if (index == 0) return ANum(Check::arbitraryInt(rest, size));
  const auto [a, b] = Check::split(rest);
  const Check::Seed c = Check::split(b).first;
  return makeOperator(static_cast<Tag>(index), ANum(Check::arbitraryInt(a, size)),
                      ANum(Check::arbitraryInt(c, size)));
}

TEST(GenExp, HandsSeedsDownTheTreeBySplitting) {
  for (std::uint64_t i = 0; i < 300; ++i) {
    EXPECT_EQ(genExp(1)(seedNumber(i), 1000), genExpOneByHand(seedNumber(i), 1000));
    EXPECT_EQ(genExp(0)(seedNumber(i), 1000),
              ANum(Check::arbitraryInt(seedNumber(i), 1000)));  // unsplit at budget 0
  }
}

TEST(GenExp, NegativeBudgetDrawsALiteral) {
  EXPECT_EQ(genExp(-1)(seedNumber(3), 5).tag(), Tag::ANum);
}

}  // namespace
}  // namespace Main
