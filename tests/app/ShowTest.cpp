// Tests of the text forms of expressions and instructions.
#include "app/Show.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/app/Trees.hpp"

namespace Main {
namespace {

// Checks the text of expressions and instructions through one table of rows per type, in which
// each row gives a precedence, a tail and the exact text expected. Every row goes through the
// buffer form, and the rows at precedence 0 without a tail also go through show. The list forms
// are checked separately, with a tail after some of them. Two chains of a million nodes then check
// that depth does not exhaust the stack.
constexpr Int smallest = std::numeric_limits<Int>::min();
constexpr Int largest = std::numeric_limits<Int>::max();

// Writes x at precedence d followed by tail, as a caller of the buffer does.
template <class T>
std::string shows(Int d, const T& x, std::string_view tail = "") {
  // The tail goes into the same buffer after the value, so a closing parenthesis written late or
  // left out shows up as wrong text before the tail.
  Text out;
  showsPrec(d, x, out);
  out << tail;
  return out.take();
}

struct ExpCase {
  Exp e;
  Int prec;
  std::string tail;
  std::string text;
};

// The cut lies between 10 and 11: at 10 the text stands bare, at 11 it is wrapped. Negative
// literals carry their own parentheses at any precedence, so ANum(-5) at 11 becomes "(ANum (-5))"
// with two pairs. The smallest value has no positive counterpart, so its digits cannot come from
// negating it.
TEST(ShowExp, WritesTheWorkedExamples) {
  const std::vector<ExpCase> cases{
      {ANum(5), 0, "", "ANum 5"},
      {ANum(5), 11, "", "(ANum 5)"},
      {ANum(0), 0, "", "ANum 0"},
      {ANum(-5), 0, "", "ANum (-5)"},
      {ANum(-5), 11, "", "(ANum (-5))"},
      {ANum(7), 10, "", "ANum 7"},
      {ANum(7), -1, "", "ANum 7"},
      {ANum(7), 11, "xyz", "(ANum 7)xyz"},
      {ANum(7), largest, "", "(ANum 7)"},
      {ANum(7), smallest, "", "ANum 7"},
      {ANum(smallest), 0, "", "ANum (-9223372036854775808)"},
      {ANum(largest), 0, "", "ANum 9223372036854775807"},
      {ANum(100), 0, "", "ANum 100"},
      {ANum(-10), 0, "", "ANum (-10)"},
      {APlus(ANum(1), ANum(0)), 0, "", "APlus (ANum 1) (ANum 0)"},
      {APlus(ANum(1), ANum(0)), 11, "!", "(APlus (ANum 1) (ANum 0))!"},
      {APlus(ANum(1), ANum(2)), 0, "!", "APlus (ANum 1) (ANum 2)!"},
      {APlus(ANum(2), ANum(1)), 0, "", "APlus (ANum 2) (ANum 1)"},
      {ASub(AMult(ANum(2), ANum(-3)), ANum(4)), 0, "",
       "ASub (AMult (ANum 2) (ANum (-3))) (ANum 4)"},
      {AMult(ANum(1), APlus(ANum(2), ASub(ANum(3), ANum(4)))), 0, "",
       "AMult (ANum 1) (APlus (ANum 2) (ASub (ANum 3) (ANum 4)))"},
  };
  for (const ExpCase& c : cases) {
    EXPECT_EQ(shows(c.prec, c.e, c.tail), c.text);
    // show takes neither a precedence nor a tail, so only rows that use neither can be compared
    // with it.
    if (c.prec == 0 && c.tail.empty()) {
      EXPECT_EQ(show(c.e), c.text);
    }
  }
}

TEST(ShowExp, WritesListForms) {
  const auto list = [](const std::vector<Exp>& es, std::string_view tail) {
    Text out;
    showList(es, out);
    out << tail;
    return out.take();
  };
  EXPECT_EQ(list({}, "x"), "[]x");
  // Elements are written at the outer precedence, so the APlus stands bare between the commas
  // while its operands keep their parentheses.
  EXPECT_EQ(list({ANum(1), APlus(ANum(2), ANum(3))}, ""), "[ANum 1,APlus (ANum 2) (ANum 3)]");
  EXPECT_EQ(list({ANum(-1)}, ""), "[ANum (-1)]");
}

TEST(ShowExp, WritesAMillionNodeChainWithoutRecursion) {
  const std::string left = show(Trees::leftChain(1'000'000));
  const std::string right = show(Trees::rightChain(1'000'000));
  // Each APlus adds "APlus (" and ") (ANum 1)"; one more "ANum 1" sits innermost.
  const std::size_t length = 1'000'000 * (7 + 10) + 6;
  EXPECT_EQ(left.size(), length);
  // The right chain reaches the same length by another split: "APlus (ANum 1) (" is 16 characters
  // and its closing parenthesis is 1, again 17 for each node.
  EXPECT_EQ(right.size(), length);
  EXPECT_EQ(left.substr(0, 14), "APlus (APlus (");
  EXPECT_EQ(right.substr(0, 24), "APlus (ANum 1) (APlus (A");
  EXPECT_EQ(right.substr(right.size() - 3), ")))");
}

struct InstrCase {
  SInstr i;
  Int prec;
  std::string tail;
  std::string text;
};

// Only SPush has an argument, so only it is wrapped from precedence 11 on. SPlus, SSub and SMult
// stay bare even at the largest precedence.
TEST(ShowInstr, WritesTheWorkedExamples) {
  const std::vector<InstrCase> cases{
      {SPush(5), 0, "", "SPush 5"},
      {SPush(5), 11, "", "(SPush 5)"},
      {SPush(-5), 0, "", "SPush (-5)"},
      {SPush(-5), 10, "", "SPush (-5)"},
      {SPush(-5), 11, "", "(SPush (-5))"},
      {SPush(7), 11, "!", "(SPush 7)!"},
      {SPush(0), -1, "", "SPush 0"},
      {SPush(1), largest, "", "(SPush 1)"},
      {SPush(smallest), 0, "", "SPush (-9223372036854775808)"},
      {SPush(largest), 0, "", "SPush 9223372036854775807"},
      {SPlus, 11, "", "SPlus"},
      {SPlus, 0, "", "SPlus"},
      {SSub, 0, " x", "SSub x"},
      {SSub, 11, "", "SSub"},
      {SMult, largest, "", "SMult"},
      {SMult, -1, "", "SMult"},
  };
  for (const InstrCase& c : cases) {
    EXPECT_EQ(shows(c.prec, c.i, c.tail), c.text);
    if (c.prec == 0 && c.tail.empty()) {
      EXPECT_EQ(show(c.i), c.text);
    }
  }
}

TEST(ShowInstr, WritesProgramListForms) {
  const auto list = [](const Program& program, std::string_view tail) {
    Text out;
    showList(program, out);
    out << tail;
    return out.take();
  };
  EXPECT_EQ(list({SPush(2), SPush(1), SPlus}, ""), "[SPush 2,SPush 1,SPlus]");
  EXPECT_EQ(list({SPush(-3), SMult}, "!"), "[SPush (-3),SMult]!");
  EXPECT_EQ(list({}, "x"), "[]x");
  EXPECT_EQ(list({SSub}, ""), "[SSub]");
}

}  // namespace
}  // namespace Main
