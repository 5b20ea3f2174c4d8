// Tests of the check's settings, property and counterexample printer.
#include "app/Main.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "app/Generate.hpp"
#include "app/Show.hpp"

namespace Main {
namespace {

// Checks the printer, the settings and the property that make up the check. The property tests
// repeat by hand the draw expected for a case, splitting its seed and drawing from the first half,
// and compare the printed lines. A change in how seeds are handed down therefore fails here even
// while the property itself still holds.
TEST(PrintExp, GivesTheOneLineTextForm) {
  EXPECT_EQ(printExp(APlus(ANum(1), ANum(-2))),
            std::vector<std::string>{"APlus (ANum 1) (ANum (-2))"});
  EXPECT_EQ(printExp(ANum(0)), std::vector<std::string>{"ANum 0"});
}

TEST(CheckSettings, AreTheStandardOnesWithTenThousandCases) {
  const Check::Settings s = checkSettings();
  EXPECT_FALSE(s.replay.has_value());
  EXPECT_EQ(s.requiredSuccesses, 10000);
  EXPECT_EQ(s.discardRatio, 10);
  EXPECT_EQ(s.maxSize, 100);
  EXPECT_TRUE(s.printReport);
  EXPECT_EQ(s.shrinkLimit, std::numeric_limits<Int>::max());
}

TEST(CompileProperty, DrawsFromTheFirstHalfOfTheCasesSeed) {
  const Check::Property property = compileProperty();
  for (std::uint64_t i = 0; i < 50; ++i) {
    const Check::Seed seed = Check::seedFrom(i);
    const Check::TestCase c = property(seed, 60);
    EXPECT_EQ(c.verdict().kind, Check::Verdict::Kind::Pass);
    EXPECT_EQ(c.lines(), printExp(drawExp(Check::split(seed).first, 60)));
  }
  // At size 0 the draw is the literal 0 whatever the seed, so this result needs no split by hand.
  EXPECT_EQ(property(Check::seedFrom(7), 0).lines(), std::vector<std::string>{"ANum 0"});
}

TEST(CompileProperty, ShrinkCandidatesFollowShrinkExp) {
  const Check::Property property = compileProperty();
  const Check::Seed seed = Check::seedFrom(11);
  const Exp drawn = drawExp(Check::split(seed).first, 90);
  // A literal has no left operand to compare with below, so the test stops here if the seed ever
  // draws one.
  ASSERT_NE(drawn.tag(), Tag::ANum) << "pick a seed that draws an operator";
  Check::Candidates candidates = property(seed, 90).candidates();
  const std::optional<Check::TestCase> first = candidates.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->lines(), printExp(drawn.left()));
  EXPECT_EQ(first->verdict().kind, Check::Verdict::Kind::Pass);
}

}  // namespace
}  // namespace Main
