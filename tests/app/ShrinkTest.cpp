// Tests of the expression shrinker: order, sharing and on-demand production.
#include "app/Shrink.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/app/Printers.hpp"

namespace Main {
namespace {

// Checks which smaller expressions the shrinker proposes, in which order, and how much work it
// does to produce them. Most tests drain the iterator into a vector and compare the texts or the
// node identities, while the tests of laziness call next step by step and read the started
// counter. For an operation the order is its two operands, then the left operand's candidates
// rebuilt in place, then the right operand's.
constexpr Int smallest = std::numeric_limits<Int>::min();
constexpr Int largest = std::numeric_limits<Int>::max();

std::vector<Exp> allCandidates(const Exp& e) {
  std::vector<Exp> out;
  // The iterator is used up by one pass and ends with an empty optional, so each call here makes a
  // new one.
  ExpShrinks candidates = shrinkExp(e);
  while (std::optional<Exp> c = candidates.next()) out.push_back(*c);
  return out;
}

std::vector<std::string> shown(const std::vector<Exp>& es) {
  std::vector<std::string> out;
  for (const Exp& e : es) out.push_back(show(e));
  return out;
}

struct ShrinkCase {
  Exp e;
  std::vector<std::string> candidates;
};

// A literal n gives n minus each of its successive halves, rounded towards zero, until the half is
// 0. For 10 the halves 10, 5, 2, 1 give 0, 5, 8, 9. A negative literal offers its positive
// counterpart first: -3 gives 3, then 0 and -2. Duplicates are kept, as APlus of two zeros shows.
TEST(ShrinkExp, GivesCandidatesInPreOrder) {
  const std::vector<ShrinkCase> cases{
      {ANum(0), {}},
      {ANum(1), {"ANum 0"}},
      {ANum(-1), {"ANum 1", "ANum 0"}},
      {ANum(-3), {"ANum 3", "ANum 0", "ANum (-2)"}},
      {ANum(10), {"ANum 0", "ANum 5", "ANum 8", "ANum 9"}},
      {APlus(ANum(0), ANum(0)), {"ANum 0", "ANum 0"}},
      {APlus(ANum(1), ANum(1)),
       {"ANum 1", "ANum 1", "APlus (ANum 0) (ANum 1)", "APlus (ANum 1) (ANum 0)"}},
      {APlus(ANum(1), ANum(0)), {"ANum 1", "ANum 0", "APlus (ANum 0) (ANum 0)"}},
      {ASub(ANum(5), ANum(-2)),
       {"ANum 5", "ANum (-2)", "ASub (ANum 0) (ANum (-2))", "ASub (ANum 3) (ANum (-2))",
        "ASub (ANum 4) (ANum (-2))", "ASub (ANum 5) (ANum 2)", "ASub (ANum 5) (ANum 0)",
        "ASub (ANum 5) (ANum (-1))"}},
      {APlus(AMult(ANum(1), ANum(2)), ANum(3)),
       {"AMult (ANum 1) (ANum 2)", "ANum 3", "APlus (ANum 1) (ANum 3)", "APlus (ANum 2) (ANum 3)",
        "APlus (AMult (ANum 0) (ANum 2)) (ANum 3)", "APlus (AMult (ANum 1) (ANum 0)) (ANum 3)",
        "APlus (AMult (ANum 1) (ANum 1)) (ANum 3)", "APlus (AMult (ANum 1) (ANum 2)) (ANum 0)",
        "APlus (AMult (ANum 1) (ANum 2)) (ANum 2)"}},
      {AMult(ASub(ANum(0), ANum(0)), ANum(0)),
       {"ASub (ANum 0) (ANum 0)", "ANum 0", "AMult (ANum 0) (ANum 0)", "AMult (ANum 0) (ANum 0)"}},
  };
  for (const ShrinkCase& c : cases) EXPECT_EQ(shown(allCandidates(c.e)), c.candidates) << show(c.e);
}

TEST(ShrinkExp, ShrinksExtremeLiteralsWithoutOverflow) {
  const std::vector<Exp> low = allCandidates(ANum(smallest));
  // The halves of the smallest value run from 2^63 down to 1 in magnitude, which makes 64
  // candidates. Its positive counterpart does not fit in Int, so none is offered, and the check
  // below that no candidate exceeds 0 confirms this.
  ASSERT_EQ(low.size(), 64u);
  EXPECT_EQ(show(low.front()), "ANum 0");
  EXPECT_EQ(low.back().value(), smallest + 1);
  for (const Exp& c : low) EXPECT_LE(c.value(), 0);

  const std::vector<Exp> high = allCandidates(ANum(largest));
  // The largest value is 2^63 - 1, whose halves 2^63 - 1, 2^62 - 1, ..., 1 number 63. Taking away
  // the second one leaves 2^62, the value expected at index 1.
  ASSERT_EQ(high.size(), 63u);
  EXPECT_EQ(show(high.front()), "ANum 0");
  EXPECT_EQ(high[1].value(), Int{1} << 62);
  EXPECT_EQ(high.back().value(), largest - 1);
}

TEST(ShrinkExp, SharesEverythingOutsideTheChangedPlace) {
  const Exp a = AMult(ANum(1), ANum(2));
  const Exp b = ASub(ANum(3), ANum(4));
  const Exp e = APlus(a, b);
  const std::vector<Exp> cs = allCandidates(e);
  // Inside a, the 2 operands are followed by 1 candidate for the literal 1 and 2 for the literal
  // 2. Inside b, the literal 3 gives 0 and 2, and the literal 4 gives 0, 2 and 3. The indexes used
  // below rest on this order, 14 candidates in all.
  ASSERT_EQ(cs.size(), 2u + (2u + 1u + 2u) + (2u + 2u + 3u));  // e, then inside a, then inside b
  EXPECT_TRUE(cs[0].sameNode(a));
  EXPECT_TRUE(cs[1].sameNode(b));
  // Replacing a by its own operand: a new APlus around a's node and e's own right operand.
  EXPECT_TRUE(cs[2].left().sameNode(a.left()));
  EXPECT_TRUE(cs[2].right().sameNode(b));
  // A literal changed inside a: only the path down to it is new.
  EXPECT_EQ(show(cs[4]), "APlus (AMult (ANum 0) (ANum 2)) (ASub (ANum 3) (ANum 4))");
  EXPECT_TRUE(cs[4].left().right().sameNode(a.right()));
  EXPECT_TRUE(cs[4].right().sameNode(b));
  // Inside b, a stays e's own left operand.
  EXPECT_TRUE(cs.back().left().sameNode(a));
}

TEST(ShrinkExp, StartsOperandCandidatesOnlyWhenAskedFor) {
  const Exp e = APlus(AMult(ANum(1), ANum(2)), ANum(3));
  ExpShrinks candidates = shrinkExp(e);
  ASSERT_TRUE(candidates.next());
  ASSERT_TRUE(candidates.next());
  EXPECT_EQ(candidates.started(), 1u);  // the two operands cost nothing further
  ASSERT_TRUE(candidates.next());
  EXPECT_EQ(candidates.started(), 2u);  // the left operand's candidates, not the right one's
  // The left operand has five candidates: its operands 1 and 2, then one from its literal 1 and
  // two from its literal 2. The first was taken above, so these four use up the rest.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(candidates.next());
  EXPECT_EQ(candidates.started(), 4u);  // both literals of the left operand
  ASSERT_TRUE(candidates.next());
  EXPECT_EQ(candidates.started(), 5u);  // now the right operand
}

TEST(ShrinkExp, SkipsAnOperandWithoutCandidates) {
  const Exp e = APlus(ANum(0), ANum(2));
  ExpShrinks candidates = shrinkExp(e);
  candidates.next();
  candidates.next();
  const std::optional<Exp> third = candidates.next();
  ASSERT_TRUE(third);
  EXPECT_EQ(show(*third), "APlus (ANum 0) (ANum 0)");
  // The counter includes the root, the literal 0 that was started but gave nothing, and the
  // literal 2 that supplied the third candidate.
  EXPECT_EQ(candidates.started(), 3u);
}

TEST(ShrinkExp, TakingTheFirstCandidateEndsAtZero) {
  Exp e = AMult(APlus(ANum(-7), ASub(ANum(9), ANum(3))), ANum(12));
  int steps = 0;
  // The loop ends because ANum 0 has no candidates. Each pass starts a new shrinker on the
  // expression just taken, so only first candidates are followed.
  while (std::optional<Exp> first = shrinkExp(e).next()) {
    e = *first;
    ++steps;
  }
  EXPECT_EQ(show(e), "ANum 0");
  EXPECT_EQ(steps, 4);  // to APlus, ANum (-7), ANum 7, ANum 0
}

}  // namespace
}  // namespace Main
