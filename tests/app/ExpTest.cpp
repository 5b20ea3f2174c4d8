// Tests of expression evaluation, equality, release and sharing between threads.
#include "app/Exp.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <latch>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count; the C library's is not kept under it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "tests/app/Printers.hpp"
#include "tests/app/Trees.hpp"

namespace Main {
namespace {

// Pins down what an expression evaluates to, how trees compare, and how their nodes are released,
// first on one thread and then on several. The table tests walk named rows, so a failure shows
// which row broke. The chain tests build trees up to a million operators deep, which would exhaust
// the call stack if evaluation, comparison or release recursed once per node. A chain of n
// operators evaluates to n + 1, and the later tests use that value to show that a tree is still
// intact after sharing, dropping or crossing threads.
constexpr Int smallest = std::numeric_limits<Int>::min();
constexpr Int largest = std::numeric_limits<Int>::max();

struct EvalCase {
  std::string name;
  Exp e;
  Int value;
};

TEST(Eval, GivesTheValueWithWrapAround) {
  // The wrapping rows expect arithmetic modulo 2^64. The largest Int plus 1 is 2^63, which reads
  // back as -2^63, the smallest. The smallest times -1 is 2^63 again and so gives itself, and 2^32
  // times 2^32 is 2^64, whose low 64 bits are 0. Plain signed overflow would be undefined
  // behaviour in C++.
  const std::vector<EvalCase> cases{
      {"zero", ANum(0), 0},
      {"smallest literal", ANum(smallest), smallest},
      {"largest literal", ANum(largest), largest},
      {"left minus right", ASub(ANum(7), ANum(2)), 5},
      {"negative difference", ASub(ANum(2), ANum(7)), -5},
      {"nested", AMult(APlus(ANum(1), ANum(2)), ASub(ANum(10), ANum(4))), 18},
      {"sum wraps", APlus(ANum(largest), ANum(1)), smallest},
      {"difference wraps", ASub(ANum(smallest), ANum(1)), largest},
      {"smallest times -1", AMult(ANum(smallest), ANum(-1)), smallest},
      {"low 64 bits of 2^64", AMult(ANum(Int{1} << 32), ANum(Int{1} << 32)), 0},
  };
  for (const EvalCase& c : cases) EXPECT_EQ(eval(c.e), c.value) << c.name;
}

TEST(Eval, SharedOperandCountsTwice) {
  const Exp shared = ANum(21);
  EXPECT_EQ(eval(APlus(shared, shared)), 42);
}

// Both directions are needed: a loop that follows one operand but recurses into the other would
// survive one chain and overflow on the other.
TEST(Eval, ChainsOfAMillionNodesDoNotGrowTheCallStack) {
  EXPECT_EQ(eval(Trees::leftChain(1'000'000)), 1'000'001);
  EXPECT_EQ(eval(Trees::rightChain(1'000'000)), 1'000'001);
}

struct EqualityCase {
  std::string name;
  Exp a;
  Exp b;
  bool equal;
};

// Trees that evaluate alike, such as 9 - 0 and 9, must still differ, while trees built separately
// with the same structure must be equal, so comparing values or node addresses alone would fail
// some row.
TEST(Equality, ComparesStructureNotValue) {
  const std::vector<EqualityCase> cases{
      {"same literal", ANum(5), ANum(5), true},
      {"smallest Int", ANum(smallest), ANum(smallest), true},
      {"smallest and largest", ANum(smallest), ANum(largest), false},
      {"different operators", APlus(ANum(1), ANum(2)), ASub(ANum(1), ANum(2)), false},
      {"swapped operands", APlus(ANum(1), ANum(2)), APlus(ANum(2), ANum(1)), false},
      {"separate copies", AMult(ANum(3), ANum(4)), AMult(ANum(3), ANum(4)), true},
      {"operator and literal", APlus(ANum(0), ANum(7)), ANum(7), false},
      {"literal and operator", ANum(3), APlus(ANum(1), ANum(2)), false},
      {"subtracting zero", ASub(ANum(9), ANum(0)), ANum(9), false},
      {"differs deep in the right operand", APlus(ANum(1), AMult(ANum(2), ANum(3))),
       APlus(ANum(1), AMult(ANum(2), ANum(4))), false},
      {"differs deep in the left operand", APlus(AMult(ANum(2), ANum(3)), ANum(1)),
       APlus(AMult(ANum(2), ANum(4)), ANum(1)), false},
  };
  for (const EqualityCase& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
    // Equality has to be symmetric; this catches a comparison that inspects only the tag of its
    // left side.
    EXPECT_EQ(c.b == c.a, c.equal) << c.name << " (swapped)";
  }
}

TEST(Equality, RightNestedChainsOfAMillionNodesCompareInALoop) {
  const Exp a = Trees::rightChain(1'000'000);
  const Exp b = Trees::rightChain(1'000'000);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == APlus(ANum(1), b));
}

TEST(Equality, DeepLeftNestingSpillsButStaysCorrect) {
  EXPECT_TRUE(Trees::leftChain(100'000) == Trees::leftChain(100'000));
  // A comparison that goes down the left operands first has one right operand waiting per level,
  // about 100,000 here. The second pair differs by a single operator, so waiting work that got
  // lost could show up as a false match.
  EXPECT_FALSE(Trees::leftChain(100'000) == Trees::leftChain(99'999));
}

TEST(Release, DroppingChainsOfAMillionNodesIsSafe) {
  // A recursive release would overflow the call stack here.
  { const Exp left = Trees::leftChain(1'000'000); }
  { const Exp right = Trees::rightChain(1'000'000); }
}

TEST(Release, SharedSubtreesOutliveTheTreeDropped) {
  // The dropped tree refers to this chain twice, so its release must give back two references and
  // free only the nodes that nobody else holds.
  Exp kept = Trees::rightChain(1000);
  { Exp tree = APlus(kept, AMult(kept, Trees::leftChain(1000))); }
  EXPECT_EQ(eval(kept), 1001);
}

// The bytes the heap has handed out and not taken back, all threads together.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

TEST(Threads, CopyAndDropOneSharedTreeAtOnce) {
  constexpr int threads = 8;
  std::optional<Exp> tree = APlus(Trees::leftChain(2000), Trees::rightChain(2000));
  // The main thread is the ninth party and arrives only after dropping its own tree, so no loop
  // begins before the threads' copies are the only owners left.
  std::latch start(threads + 1);
  // Each thread writes only its own element, which is a separate memory location, so no lock is
  // needed. A vector of bool would pack the flags into shared words and make these writes a data
  // race.
  std::array<bool, threads> allRight{};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    // The copy in own is made on the main thread while the lambda is built, so no thread touches
    // the optional that is reset below.
    running.emplace_back([&start, &ok = allRight[static_cast<std::size_t>(t)], own = *tree] {
      start.arrive_and_wait();
      ok = true;
      for (int i = 0; i < 200; ++i) {
        const Exp copy = own;
        // The whole tree is 2001 + 2001 = 4002. Taking away its left operand leaves 2001, and
        // multiplying by the right operand gives 2001 * 2001.
        const Exp bigger = AMult(copy.right(), ASub(copy, copy.left()));
        ok = ok && eval(bigger) == 2001 * 2001 && bigger.right().left().sameNode(own);
      }
    });
  }
  // Dropped while the threads run: the last of them to drop its copy releases the tree.
  tree.reset();
  start.arrive_and_wait();
  for (std::thread& t : running) t.join();
  for (bool ok : allRight) EXPECT_TRUE(ok);
}

TEST(Threads, ShortLivedThreadsLeaveNoMemoryBehind) {
  const auto buildAndDrop = [] {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(eval(Trees::leftChain(2000)), 2001);
  };
  std::optional<Exp> handedOver;
  const auto buildAndHandOver = [&handedOver] { handedOver = Trees::rightChain(2000); };
  // The first thread's own costs, whatever the heap keeps for threads, are not the trees'.
  std::thread(buildAndDrop).join();
  std::thread(buildAndHandOver).join();
  handedOver.reset();
  // The baseline is taken after one warm-up round. Losing one chain per later round would leave
  // 100 times 4001 nodes, far beyond the 64 KiB of slack allowed below.
  const std::size_t before = heapInUse();
  for (int i = 0; i < 100; ++i) {
    std::thread(buildAndDrop).join();
    // Outlives the thread that built it, and is released by this one.
    std::thread(buildAndHandOver).join();
    EXPECT_EQ(eval(*handedOver), 2001);
    // Emptied here so that the nodes are released on this thread; otherwise the next builder's
    // assignment would release them on its own.
    handedOver.reset();
  }
  // A thread that kept its freed nodes for itself would leave 2000 of them behind.
  EXPECT_LT(heapInUse(), before + 64 * 1024);
}

TEST(Constructors, AreOrdinaryFunctionValues) {
  // Taking their addresses fixes the exact signatures. The order must match that of tags, since
  // both arrays share an index.
  Exp (*const build[])(Exp, Exp) = {APlus, ASub, AMult};
  const Tag tags[] = {Tag::APlus, Tag::ASub, Tag::AMult};
  for (int i = 0; i < 3; ++i) {
    const Exp e = build[i](ANum(1), ANum(2));
    EXPECT_EQ(e.tag(), tags[i]);
    EXPECT_EQ(e.left().value(), 1);
    EXPECT_EQ(e.right().value(), 2);
  }
  Exp (*const literal)(Int) = ANum;
  EXPECT_EQ(literal(7).value(), 7);
}

}  // namespace
}  // namespace Main
