// Tests of the one-level simplifier: its rules, and that it returns shared nodes.
#include "app/Optimize.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/app/Printers.hpp"

namespace Main {
namespace {

// Checks which node the simplifier hands back, not merely which value. Each row says whether the
// argument itself, its left operand or its right operand must come back, and the test compares
// node identity, so rebuilding an equal tree would fail. The same rows also go through the
// property that simplifying keeps the value, and the remaining tests cover repeated application
// and wrapping arithmetic.
enum class Gives { Argument, Left, Right };

struct OptimizeCase {
  std::string name;
  Exp e;
  Gives result;
};

TEST(Optimize, AppliesTheFirstRuleThatMatches) {
  // An operator node, so x can never be taken for a neutral literal itself, and a row matches a
  // rule only through its other operand.
  const Exp x = AMult(ANum(2), ANum(3));
  const Exp big = ANum(std::numeric_limits<Int>::max());
  // Their low 32 bits are those of the literals 0 and 1.
  const Exp twoTo32 = ANum(Int{1} << 32);
  const Exp twoTo32Plus1 = ANum((Int{1} << 32) + 1);
  // Only neutral operands are removed: 0 + x gives x, but 0 - x stays because x alone would have
  // the wrong sign. A product with 0 stays too unless the other operand is the literal 1, which is
  // why 0 * 1 gives its left operand and 1 * 0 its right.
  const std::vector<OptimizeCase> cases{
      {"literal 0", ANum(0), Gives::Argument},
      {"literal 1", ANum(1), Gives::Argument},
      {"x + 0", APlus(x, ANum(0)), Gives::Left},
      {"0 + x", APlus(ANum(0), x), Gives::Right},
      {"0 + 0 gives the left", APlus(ANum(0), ANum(0)), Gives::Left},
      {"x - 0", ASub(x, ANum(0)), Gives::Left},
      {"0 - 0 gives the left", ASub(ANum(0), ANum(0)), Gives::Left},
      {"0 - x is kept", ASub(ANum(0), x), Gives::Argument},
      {"x * 1", AMult(x, ANum(1)), Gives::Left},
      {"1 * x", AMult(ANum(1), x), Gives::Right},
      {"1 * 1 gives the left", AMult(ANum(1), ANum(1)), Gives::Left},
      {"x * 0 is kept", AMult(x, ANum(0)), Gives::Argument},
      {"0 * x is kept", AMult(ANum(0), x), Gives::Argument},
      {"0 * 1 gives the literal 0", AMult(ANum(0), ANum(1)), Gives::Left},
      {"1 * 0 gives the literal 0", AMult(ANum(1), ANum(0)), Gives::Right},
      {"no folding of sums", APlus(ANum(2), ANum(3)), Gives::Argument},
      {"no folding of products", AMult(ANum(2), ANum(3)), Gives::Argument},
      {"no folding of -1", AMult(ANum(2), ANum(-1)), Gives::Argument},
      {"a zero value is not the literal 0", APlus(x, ASub(ANum(1), ANum(1))), Gives::Argument},
      {"neutral literals below the top stay", APlus(APlus(x, ANum(0)), x), Gives::Argument},
      {"largest Int is not 1", AMult(x, big), Gives::Argument},
      {"2^32 is not 0 on the right", APlus(x, twoTo32), Gives::Argument},
      {"2^32 is not 0 on the left", APlus(twoTo32, x), Gives::Argument},
      {"x - 2^32 is kept", ASub(x, twoTo32), Gives::Argument},
      {"2^32 + 1 is not 1 on the right", AMult(x, twoTo32Plus1), Gives::Argument},
      {"2^32 + 1 is not 1 on the left", AMult(twoTo32Plus1, x), Gives::Argument},
  };
  for (const OptimizeCase& c : cases) {
    // Only the chosen branch is evaluated, so the rows holding a bare literal never ask it for an
    // operand.
    const Exp& expected = c.result == Gives::Argument ? c.e
                          : c.result == Gives::Left   ? c.e.left()
                                                      : c.e.right();
    EXPECT_TRUE(optimize(c.e).sameNode(expected)) << c.name;
    EXPECT_TRUE(prop_OptimizeCorrect(c.e)) << c.name;
  }
}

TEST(Optimize, RewritesOneLevelOnly) {
  const Exp x = ASub(ANum(5), ANum(6));
  const Exp inner = AMult(x, ANum(1));
  // The outer 0 + goes and inner comes back with its * 1 untouched; it takes the second call to
  // reach x.
  const Exp once = optimize(APlus(ANum(0), inner));
  EXPECT_TRUE(once.sameNode(inner));
  EXPECT_TRUE(optimize(once).sameNode(x));
}

TEST(PropOptimizeCorrect, HoldsWhereEvaluationWraps) {
  const Int largest = std::numeric_limits<Int>::max();
  // The product wraps to 1, so the next two checks compare wrapped values. The last one wraps in a
  // sum instead, from the largest Int to the smallest.
  const Exp wraps = AMult(ANum(largest), ANum(largest));
  EXPECT_TRUE(prop_OptimizeCorrect(AMult(ANum(1), wraps)));
  EXPECT_TRUE(prop_OptimizeCorrect(APlus(wraps, ANum(0))));
  EXPECT_TRUE(prop_OptimizeCorrect(ASub(APlus(ANum(largest), ANum(1)), ANum(0))));
}

}  // namespace
}  // namespace Main
