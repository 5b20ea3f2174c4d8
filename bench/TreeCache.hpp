// The trees of the benchmark rows, each built once on first use and kept for the whole run.
#pragma once

#include <cstdint>

#include "app/Exp.hpp"
#include "bench/Plain.hpp"
#include "bench/Trees.hpp"

namespace Bench {

/// What memory a tree's nodes were built on.
enum class History : std::uint8_t {
  Fresh,     // memory no dropped tree of the rows has used
  Recycled,  // built right after dropping a tree of the same shape and size
};

/// Which of two equal trees that share no node, for the walks that take two.
enum class Copy : std::uint8_t { First, Second };

/// makeTree(shape, nodes) with the given history, built the first time it is asked for and kept
/// until the process ends: Google Benchmark calls a row's function several times, and each call
/// must see the same tree; and a tree dropped between rows would hand its memory to the next
/// row's fresh tree. Not for concurrent use.
const Exp& cachedTree(Shape shape, Int nodes, History history, Copy copy);

/// makePlainTree(shape, nodes), kept likewise.
const PlainNode& cachedPlainTree(Shape shape, Int nodes, Copy copy);

}  // namespace Bench
