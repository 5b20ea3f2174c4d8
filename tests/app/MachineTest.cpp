// Tests of the compiler, the stack machine and the compile-correctness property.
#include "app/Machine.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/app/Printers.hpp"
#include "tests/app/Trees.hpp"

namespace Main {
namespace {

// Checks the translation of expressions into stack programs, the machine that runs them, and the
// property that ties both to evaluation. Stacks are written top first and programs in execution
// order. The right operand is compiled before the left, so the left value ends up on top, where an
// operator takes it as its first operand. One table of expressions serves both the compile test
// and the property test.
constexpr Int smallest = std::numeric_limits<Int>::min();
constexpr Int largest = std::numeric_limits<Int>::max();
const std::string stackMachineMessage =
    "app/Main:(68,1)-(72,56): Non-exhaustive patterns in function exec\n";

struct CompileCase {
  Exp e;
  Program program;
};

// The last row is (10 - 3) - 2: after three pushes the stack is 10, 3, 2 from the top, the first
// SSub leaves 7, 2 and the second leaves 5. The machine's own table runs the same program.
std::vector<CompileCase> compileCases() {
  return {
      {ANum(5), {SPush(5)}},
      {ASub(ANum(7), ANum(2)), {SPush(2), SPush(7), SSub}},
      {APlus(ANum(1), AMult(ANum(2), ANum(3))), {SPush(3), SPush(2), SMult, SPush(1), SPlus}},
      {ASub(ASub(ANum(10), ANum(3)), ANum(2)), {SPush(2), SPush(3), SPush(10), SSub, SSub}},
  };
}

TEST(Compile, ListsRightOperandThenLeftThenOperator) {
  for (const CompileCase& c : compileCases()) EXPECT_EQ(compile(c.e), c.program);
}

TEST(Compile, GivesOneInstructionPerNode) {
  // A chain of 100,000 operators has 100,001 literals, which makes 200,001 nodes.
  EXPECT_EQ(compile(Trees::leftChain(100'000)).size(), 200'001u);
  EXPECT_EQ(compile(Trees::rightChain(100'000)).size(), 200'001u);
}

struct ExecCase {
  std::string name;
  Stack stack;
  Program program;
  Stack result;
};

TEST(Exec, RunsInstructionsFirstToLast) {
  // For the largest Int squared, (2^63 - 1)^2 = 2^126 - 2^64 + 1, which is 1 modulo 2^64.
  const std::vector<ExecCase> cases{
      {"empty program, empty stack", {}, {}, {}},
      {"empty program keeps the stack", {4, 5, 6}, {}, {4, 5, 6}},
      {"top minus the value below", {10, 3}, {SSub}, {7}},
      {"negative difference", {3, 10}, {SSub}, {-7}},
      {"pushed values", {}, {SPush(1), SPush(2), SSub}, {1}},
      {"two values left", {}, {SPush(1), SPush(2)}, {2, 1}},
      {"third value untouched", {1, 2, 3}, {SPlus}, {3, 3}},
      {"product", {6, 7}, {SMult}, {42}},
      {"sum wraps", {largest, 1}, {SPlus}, {smallest}},
      {"product wraps", {largest, largest}, {SMult}, {1}},
      {"product of the smallest and -1 wraps to itself", {smallest, -1}, {SMult}, {smallest}},
      {"compiled table row", {}, {SPush(2), SPush(3), SPush(10), SSub, SSub}, {5}},
  };
  for (const ExecCase& c : cases) EXPECT_EQ(exec(c.stack, c.program), c.result) << c.name;
}

TEST(Exec, LeavesTheCallersStackAlone) {
  const Stack stack{1, 2, 3};
  // The push gives 9, 1, 2, 3 from the top, SMult gives 9, 2, 3 and SPlus gives 11, 3.
  const Stack result = exec(stack, {SPush(9), SMult, SPlus});
  EXPECT_EQ(result, (Stack{11, 3}));
  EXPECT_EQ(stack, (Stack{1, 2, 3}));
}

TEST(Exec, RaisesTheStackMachineErrorBelowTwoValues) {
  // The result column is unused here, because a run that returns at all is a failure. In the last
  // row SPlus finds only the pushed 1, and the push after it must not rescue the run.
  const std::vector<ExecCase> cases{
      {"SPlus on the empty stack", {}, {SPlus}, {}},
      {"SMult on one value", {4}, {SMult}, {}},
      {"SSub on the empty stack", {}, {SSub}, {}},
      {"error comes at SPlus", {}, {SPush(1), SPlus, SPush(2)}, {}},
  };
  for (const ExecCase& c : cases) {
    try {
      const Stack unexpected = exec(c.stack, c.program);
      ADD_FAILURE() << c.name << ": returned a stack of " << unexpected.size();
    } catch (const StackMachineError& e) {
      EXPECT_EQ(e.what(), stackMachineMessage) << c.name;
    }
  }
}

TEST(Exec, RunsLongProgramsInALoop) {
  // A million pushes need 999,999 additions, each replacing two values by one, to end with a
  // single sum.
  Program program(1'000'000, SPush(1));
  program.insert(program.end(), 999'999, SPlus);
  EXPECT_EQ(exec({}, program), (Stack{1'000'000}));
}

TEST(PropCompileCorrect, HoldsIncludingOverflow) {
  for (const CompileCase& c : compileCases()) EXPECT_TRUE(prop_CompileCorrect(c.e));
  for (Int n : {Int{0}, Int{-1}, smallest, largest}) EXPECT_TRUE(prop_CompileCorrect(ANum(n)));
  // 2^62 times 4 is 2^64, so both sides of the property must wrap to 0.
  EXPECT_TRUE(prop_CompileCorrect(AMult(ANum(Int{1} << 62), ANum(4))));
  EXPECT_TRUE(prop_CompileCorrect(ASub(AMult(ANum(largest), ANum(largest)), ANum(smallest))));
}

struct InstrEqualityCase {
  SInstr a;
  SInstr b;
  bool equal;
};

TEST(InstrEquality, ComparesCodesAndPushedValues) {
  // SPush(0) is set against operators so that an operator's lack of a pushed value cannot pass for
  // a pushed zero.
  const std::vector<InstrEqualityCase> cases{
      {SPush(5), SPush(5), true},  {SPush(5), SPush(-5), false}, {SPush(0), SPlus, false},
      {SSub, SSub, true},          {SSub, SMult, false},         {SPlus, SPlus, true},
      {SPush(1), SPush(2), false}, {SMult, SPush(0), false},     {SPlus, SMult, false},
  };
  for (const InstrEqualityCase& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

}  // namespace
}  // namespace Main
