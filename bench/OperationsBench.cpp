// How compile, exec, eval, show and == scale with the trees they walk.
#include <benchmark/benchmark.h>

#include "app/Exp.hpp"
#include "app/Machine.hpp"
#include "app/Show.hpp"
#include "bench/Trees.hpp"

namespace {

using Bench::makeTree;
using Bench::nodeCount;
using Bench::Shape;

// The tree of the size the benchmark's argument asks for.
Main::Exp treeFor(const benchmark::State& state, Shape shape) {
  return makeTree(shape, state.range(0));
}

// N = node count: one instruction per node.
void BM_Compile(benchmark::State& state, Shape shape) {
  const Main::Exp e = treeFor(state, shape);
  for (auto _ : state) {
    Main::Program program = Main::compile(e);
    benchmark::DoNotOptimize(program.data());
  }
  state.SetComplexityN(nodeCount(e));
}

// N = program length = node count. The left chain's program holds half its values on the
// stack at once, the right chain's at most two.
void BM_Exec(benchmark::State& state, Shape shape) {
  const Main::Program program = Main::compile(treeFor(state, shape));
  const Main::Stack empty;
  for (auto _ : state) {
    Main::Stack left = Main::exec(empty, program);
    benchmark::DoNotOptimize(left.data());
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(program.size()));
}

// N = node count.
void BM_Eval(benchmark::State& state, Shape shape) {
  const Main::Exp e = treeFor(state, shape);
  for (auto _ : state) {
    Main::Int value = Main::eval(e);
    benchmark::DoNotOptimize(value);
  }
  state.SetComplexityN(nodeCount(e));
}

// N = length of the text written.
void BM_Show(benchmark::State& state, Shape shape) {
  const Main::Exp e = treeFor(state, shape);
  const auto length = static_cast<benchmark::IterationCount>(Main::show(e).size());
  for (auto _ : state) {
    std::string text = Main::show(e);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(length);
  state.SetBytesProcessed(state.iterations() * length);
}

// N = node count of either tree. The two are built apart, so that no shared node can decide the
// answer: every pair of nodes is visited.
void BM_Equal(benchmark::State& state, Shape shape) {
  const Main::Exp a = treeFor(state, shape);
  const Main::Exp b = treeFor(state, shape);
  for (auto _ : state) {
    bool same = a == b;
    benchmark::DoNotOptimize(same);
  }
  if (!(a == b)) state.SkipWithError("the two trees differ");
  state.SetComplexityN(nodeCount(a));
}

}  // namespace

BENCH_EACH_SHAPE(BM_Compile);
BENCH_EACH_SHAPE(BM_Exec);
BENCH_EACH_SHAPE(BM_Eval);
BENCH_EACH_SHAPE(BM_Show);
BENCH_EACH_SHAPE(BM_Equal);
