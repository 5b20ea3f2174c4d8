// The trees the benchmarks run over: balanced, left-nested and right-nested shapes of a given size.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/Exp.hpp"
#include "app/Walk.hpp"

namespace Bench {

using Main::Exp;
using Main::Int;

/// How a tree's operators are nested.
enum class Shape : std::uint8_t {
  Balanced,    // depth about log2 of the node count
  LeftChain,   // each operator the left operand of the next: depth half the node count
  RightChain,  // each operator the right operand of the next
};

/// The node count of e, each shared node counted each time it is reached. Linear, no recursion.
inline Int nodeCount(const Exp& e) {
  return Main::foldPostorder(
      e, Main::Order::LeftFirst, [](const Exp&) { return Int{1}; },
      [](const Exp&, Int left, Int right) { return left + right + 1; });
}

namespace Detail {

// Literals from -9 to 9, so that show writes negative numbers too and shrinking finds candidates.
template <class Make>
auto leaf(Make& make, Int i) {
  return make.leaf(i % 19 - 9);
}

// All three operators in turn, so that eval and exec meet each of them.
template <class Make, class Node>
Node operatorNode(Make& make, Int i, Node left, Node right) {
  constexpr Main::Tag operators[] = {Main::Tag::APlus, Main::Tag::ASub, Main::Tag::AMult};
  return make.op(operators[i % 3], std::move(left), std::move(right));
}

template <class Make>
auto balanced(Make& make, Int operators) {
  using Node = decltype(make.leaf(0));
  std::vector<Node> level;
  level.reserve(static_cast<std::size_t>(operators + 1));
  for (Int i = 0; i <= operators; ++i) level.push_back(leaf(make, i));
  // Pair neighbours level by level; an odd one out moves up unpaired.
  Int made = 0;
  while (level.size() > 1) {
    std::vector<Node> up;
    up.reserve(level.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
      up.push_back(operatorNode(make, made++, std::move(level[i]), std::move(level[i + 1])));
    }
    if (level.size() % 2 == 1) up.push_back(std::move(level.back()));
    level = std::move(up);
  }
  return std::move(level.front());
}

template <class Make>
auto chain(Make& make, Shape shape, Int operators) {
  auto e = leaf(make, 0);
  for (Int i = 0; i < operators; ++i) {
    auto next = leaf(make, i + 1);  // allocated before its parent, whatever the node type
    e = shape == Shape::LeftChain ? operatorNode(make, i, std::move(e), std::move(next))
                                  : operatorNode(make, i, std::move(next), std::move(e));
  }
  return e;
}

// Builds Exp nodes for buildTree.
struct MakeExp {
  static Exp leaf(Int value) { return Main::ANum(value); }
  static Exp op(Main::Tag tag, Exp left, Exp right) {
    return Main::makeOperator(tag, std::move(left), std::move(right));
  }
};

}  // namespace Detail

/// The tree of the given shape with the most nodes a full binary tree can have without
/// exceeding `nodes` (at least 1): an odd count, so 2^k - 1 for nodes = 2^k. Its nodes come from
/// make.leaf(value) and make.op(tag, left, right), called in the same order with the same
/// values for every node type, so trees of two types match node for node. Linear in the node
/// count.
template <class Make>
auto buildTree(Make& make, Shape shape, Int nodes) {
  const Int operators = nodes > 1 ? (nodes - 1) / 2 : 0;
  switch (shape) {
    case Shape::Balanced: return Detail::balanced(make, operators);
    case Shape::LeftChain:
    case Shape::RightChain: return Detail::chain(make, shape, operators);
  }
  return Detail::leaf(make, 0);  // unreachable
}

/// The Exp tree of buildTree. Every call builds new nodes, so two calls give equal trees that
/// share nothing.
inline Exp makeTree(Shape shape, Int nodes) {
  Detail::MakeExp make;
  return buildTree(make, shape, nodes);
}

/// Runs a benchmark over trees of 2^10 to 2^20 nodes, in steps of 4, and fits its times to
/// O(N) with the N that the benchmark sets.
inline void overTreeSizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);
}

}  // namespace Bench

/// Registers fn(state, shape) for each of the three shapes, named fn/Balanced, fn/LeftChain and
/// fn/RightChain, over the tree sizes of overTreeSizes.
#define BENCH_EACH_SHAPE(fn)                                                              \
  BENCHMARK_CAPTURE(fn, Balanced, Bench::Shape::Balanced)->Apply(Bench::overTreeSizes);   \
  BENCHMARK_CAPTURE(fn, LeftChain, Bench::Shape::LeftChain)->Apply(Bench::overTreeSizes); \
  BENCHMARK_CAPTURE(fn, RightChain, Bench::Shape::RightChain)->Apply(Bench::overTreeSizes)
