// How the cost of shrinkExp's candidates follows the paths they rebuild, not the tree's size.
#include <cstddef>
#include <optional>

#include <benchmark/benchmark.h>

#include "app/Exp.hpp"
#include "app/Shrink.hpp"
#include "bench/TreeCache.hpp"
#include "bench/Trees.hpp"

namespace {

using Main::Exp;
using Main::Int;

// The length of the path from the root of `original` down to the place that `candidate`
// changes, that place included: 1 for an operand of the root or a new literal at the root.
// A candidate shares everything off that path with the original, so the walk follows the one
// operand that is not the original's own node. Linear in that length.
Int pathLength(const Exp& original, const Exp& candidate) {
  const Exp* o = &original;
  const Exp* c = &candidate;
  for (Int length = 1;; ++length) {
    if (o->tag() == Main::Tag::ANum) return length;
    if (c->sameNode(o->left()) || c->sameNode(o->right())) return length;
    const bool leftKept = c->left().sameNode(o->left());
    o = leftKept ? &o->right() : &o->left();
    c = leftKept ? &c->right() : &c->left();
  }
}

// How many of e's first candidates it takes until their path lengths add up to e's node count
// (or all of them, if they add up to less), and that sum.
struct Prefix {
  std::size_t candidates = 0;
  Int work = 0;
};

Prefix prefixOfWork(const Exp& e) {
  const Int budget = Bench::nodeCount(e);
  Prefix prefix;
  Main::ExpShrinks shrinks = Main::shrinkExp(e);
  while (prefix.work < budget) {
    const std::optional<Exp> candidate = shrinks.next();
    if (!candidate) break;
    ++prefix.candidates;
    prefix.work += pathLength(e, *candidate);
  }
  return prefix;
}

// Takes the first k candidates, k chosen as in prefixOfWork. N = the sum of their path lengths:
// each candidate rebuilds one node per level above its place. A balanced tree gives many
// shallow candidates, a chain few deep ones; were a candidate to cost the tree's size, the chains
// would drift from the line.
void BM_ShrinkPrefix(benchmark::State& state, Bench::Shape shape) {
  const Exp& e =
      Bench::cachedTree(shape, state.range(0), Bench::History::Fresh, Bench::Copy::First);
  const Prefix prefix = prefixOfWork(e);
  for (auto _ : state) {
    Main::ExpShrinks shrinks = Main::shrinkExp(e);
    for (std::size_t i = 0; i < prefix.candidates; ++i) {
      std::optional<Exp> candidate = shrinks.next();
      benchmark::DoNotOptimize(candidate);
    }
  }
  state.SetComplexityN(prefix.work);
  state.counters["candidates"] = static_cast<double>(prefix.candidates);
  state.SetItemsProcessed(state.iterations() * static_cast<Int>(prefix.candidates));
}

}  // namespace

BENCH_EACH_SHAPE(BM_ShrinkPrefix);
