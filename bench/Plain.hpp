// The baseline of the operation rows: plain heap nodes, walked by plain recursion.
#pragma once

#include <memory>
#include <string>

#include "app/Exp.hpp"
#include "app/Machine.hpp"
#include "bench/Trees.hpp"

namespace Bench {

/// One node on the heap of its own: value is read for ANum only, left and right for operators.
struct PlainNode {
  Main::Tag tag;
  Int value;
  std::unique_ptr<PlainNode> left;
  std::unique_ptr<PlainNode> right;
};

/// A tree of plain nodes that owns them. Dropping it takes constant stack whatever its depth.
class PlainTree {
 public:
  explicit PlainTree(std::unique_ptr<PlainNode> root) noexcept : root_(std::move(root)) {}
  PlainTree(PlainTree&&) noexcept = default;
  PlainTree& operator=(PlainTree&&) = delete;
  ~PlainTree();

  /// The top node. Precondition: not moved from.
  const PlainNode& root() const noexcept { return *root_; }

 private:
  std::unique_ptr<PlainNode> root_;
};

/// The plain tree of makeTree(shape, nodes): the same nodes, allocated in the same order.
PlainTree makePlainTree(Shape shape, Int nodes);

/// What eval, ==, compile and show give for the matching Exp, each by plain recursion: as deep
/// as the tree, so a chain of 2^20 nodes wants a stack of tens of MiB.
Int plainEval(const PlainNode& e);
bool plainEqual(const PlainNode& a, const PlainNode& b);
Main::Program plainCompile(const PlainNode& e);
std::string plainShow(const PlainNode& e);

}  // namespace Bench
