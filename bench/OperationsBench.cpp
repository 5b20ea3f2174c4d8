// How compile, exec, eval, show and == scale with their trees: fresh, recycled and plain ones.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <benchmark/benchmark.h>

#include "app/Exp.hpp"
#include "app/Machine.hpp"
#include "app/Show.hpp"
#include "bench/Plain.hpp"
#include "bench/TreeCache.hpp"
#include "bench/Trees.hpp"

namespace {

using Bench::Copy;
using Bench::History;
using Bench::nodeCount;
using Bench::PlainNode;
using Bench::Shape;
using Main::Exp;
using Main::Int;

// Each walk as the app does it and as the baseline does it. Two trees built apart, so that no
// shared node can decide the answer, for ==; the others walk the first only.
struct Eval {
  static constexpr std::string_view name = "BM_Eval";
  static constexpr bool twoTrees = false;
  static Int real(const Exp& e, const Exp&) { return Main::eval(e); }
  static Int plain(const PlainNode& e, const PlainNode&) { return Bench::plainEval(e); }
};
struct Equal {
  static constexpr std::string_view name = "BM_Equal";
  static constexpr bool twoTrees = true;
  static bool real(const Exp& a, const Exp& b) { return a == b; }
  static bool plain(const PlainNode& a, const PlainNode& b) { return Bench::plainEqual(a, b); }
};
struct Compile {
  static constexpr std::string_view name = "BM_Compile";
  static constexpr bool twoTrees = false;
  static Main::Program real(const Exp& e, const Exp&) { return Main::compile(e); }
  static Main::Program plain(const PlainNode& e, const PlainNode&) {
    return Bench::plainCompile(e);
  }
};
struct Show {
  static constexpr std::string_view name = "BM_Show";
  static constexpr bool twoTrees = false;
  static std::string real(const Exp& e, const Exp&) { return Main::show(e); }
  static std::string plain(const PlainNode& e, const PlainNode&) { return Bench::plainShow(e); }
};

// Which nodes a row walks: the app's on fresh or recycled memory, or the plain baseline's.
enum class Row : std::uint8_t { Fresh, Recycled, Baseline };

template <class Walk>
void timeWalk(benchmark::State& state, Walk walk) {
  for (auto _ : state) {
    auto result = walk();
    benchmark::DoNotOptimize(result);
  }
}

// N = node count in every row, so that the fitted figure is the time per node.
template <class Op>
void BM_Walk(benchmark::State& state, Shape shape, Row row) {
  const Int nodes = state.range(0);
  const History history = row == Row::Recycled ? History::Recycled : History::Fresh;
  const Exp& a = Bench::cachedTree(shape, nodes, history, Copy::First);
  const Exp& b = Op::twoTrees ? Bench::cachedTree(shape, nodes, history, Copy::Second) : a;
  if constexpr (Op::twoTrees) {
    if (!(a == b)) {
      state.SkipWithError("the two trees differ");
      return;
    }
  }
  switch (row) {
    case Row::Fresh:
    case Row::Recycled: timeWalk(state, [&] { return Op::real(a, b); }); break;
    case Row::Baseline: {
      const PlainNode& pa = Bench::cachedPlainTree(shape, nodes, Copy::First);
      const PlainNode& pb = Op::twoTrees ? Bench::cachedPlainTree(shape, nodes, Copy::Second) : pa;
      if (Op::plain(pa, pb) != Op::real(a, b)) {
        state.SkipWithError("the baseline's result differs from the app's");
        return;
      }
      timeWalk(state, [&] { return Op::plain(pa, pb); });
      break;
    }
  }
  state.SetComplexityN(nodeCount(a));
  if constexpr (std::is_same_v<decltype(Op::real(a, b)), std::string>) {
    // For a figure per character written beside the one per node.
    state.SetBytesProcessed(state.iterations() * static_cast<Int>(Op::real(a, b).size()));
  }
}

// Registers BM_Walk<Op> as name/<shape>/<row> for every shape and row, over the tree sizes.
template <class Op>
bool registerWalk() {
  constexpr std::array<std::pair<Shape, std::string_view>, 3> shapes{{
      {Shape::Balanced, "Balanced"},
      {Shape::LeftChain, "LeftChain"},
      {Shape::RightChain, "RightChain"},
  }};
  constexpr std::array<std::pair<Row, std::string_view>, 3> rows{{
      {Row::Fresh, "Fresh"},
      {Row::Recycled, "Recycled"},
      {Row::Baseline, "Baseline"},
  }};
  for (const auto& [shape, shapeName] : shapes) {
    for (const auto& [row, rowName] : rows) {
      const std::string name =
          std::string(Op::name) + '/' + std::string(shapeName) + '/' + std::string(rowName);
      benchmark::RegisterBenchmark(name.c_str(), BM_Walk<Op>, shape, row)
          ->Apply(Bench::overTreeSizes);
    }
  }
  return true;
}

[[maybe_unused]] const bool registered = registerWalk<Compile>() && registerWalk<Eval>() &&
                                         registerWalk<Show>() && registerWalk<Equal>();

// N = program length = node count. The left chain's program holds half its values on the
// stack at once, the right chain's at most two.
void BM_Exec(benchmark::State& state, Shape shape) {
  const Main::Program program =
      Main::compile(Bench::cachedTree(shape, state.range(0), History::Fresh, Copy::First));
  const Main::Stack empty;
  for (auto _ : state) {
    Main::Stack left = Main::exec(empty, program);
    benchmark::DoNotOptimize(left.data());
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(program.size()));
}

}  // namespace

BENCH_EACH_SHAPE(BM_Exec);
