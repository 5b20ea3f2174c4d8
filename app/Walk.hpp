// foldPostorder: the bottom-up walk over an expression that eval and compile share.
#pragma once

#include <type_traits>

#include "app/Exp.hpp"
#include "app/WorkStack.hpp"

namespace Main {

/// Which operand a walk takes first.
enum class Order : bool { LeftFirst, RightFirst };

namespace WalkDetail {

// Subtrees this deep are folded by recursion, which is cheaper than the explicit stack; the
// stack takes over below, so the call stack stays bounded whatever the depth.
inline constexpr int recursionDepth = 64;

template <bool leftFirst, class Leaf, class Combine>
auto foldByStack(const Exp& e, Leaf& leaf, Combine& combine) {
  using Result = std::invoke_result_t<Leaf&, const Exp&>;
  // The operators on the path to the node at hand, each holding the result of its first
  // operand once that is known, so no second stack is needed for results.
  struct Pending {
    const Exp* op;
    bool firstDone;
    Result first;
  };
  WorkStack<Pending> path;
  const Exp* at = &e;
  for (;;) {
    while (at->tag() != Tag::ANum) {
      path.push({at, false, Result{}});
      at = leftFirst ? &at->left() : &at->right();
    }
    Result result = leaf(*at);
    for (;;) {
      if (path.empty()) return result;
      Pending& parent = path.top();
      if (!parent.firstDone) {
        parent.firstDone = true;
        parent.first = result;
        at = leftFirst ? &parent.op->right() : &parent.op->left();
        break;
      }
      result = combine(*parent.op, parent.first, result);
      path.pop();
    }
  }
}

template <bool leftFirst, class Leaf, class Combine>
auto foldOperator(const Exp& op, Leaf& leaf, Combine& combine, int depthLeft)
    -> std::invoke_result_t<Leaf&, const Exp&>;

// Folds x, an operand depthLeft levels above the explicit stack's. A literal is folded in
// place, so that only operators cost a call: always inlined, or the compiler may make this the
// recursive function instead.
template <bool leftFirst, class Leaf, class Combine>
[[gnu::always_inline]] inline auto foldOperand(const Exp& x, Leaf& leaf, Combine& combine,
                                               int depthLeft) {
  if (x.tag() == Tag::ANum) return leaf(x);
  return foldOperator<leftFirst>(x, leaf, combine, depthLeft);
}

template <bool leftFirst, class Leaf, class Combine>
auto foldOperator(const Exp& op, Leaf& leaf, Combine& combine, int depthLeft)
    -> std::invoke_result_t<Leaf&, const Exp&> {
  if (depthLeft == 0) return foldByStack<leftFirst>(op, leaf, combine);
  const Exp& firstOperand = leftFirst ? op.left() : op.right();
  const Exp& secondOperand = leftFirst ? op.right() : op.left();
  auto first = foldOperand<leftFirst>(firstOperand, leaf, combine, depthLeft - 1);
  auto second = foldOperand<leftFirst>(secondOperand, leaf, combine, depthLeft - 1);
  return combine(op, first, second);
}

}  // namespace WalkDetail

/// Folds e bottom-up: leaf(x) gives a literal's result, and combine(op, first, second) an
/// operator's from the results of its operands, the operand named by order folded (entirely)
/// first. Returns the result for e. Results must be small trivially copyable values. Linear in
/// the node count; nests calls only to a fixed depth, so any depth is safe.
template <class Leaf, class Combine>
auto foldPostorder(const Exp& e, Order order, Leaf&& leaf, Combine&& combine) {
  constexpr int depth = WalkDetail::recursionDepth;
  return order == Order::LeftFirst ? WalkDetail::foldOperand<true>(e, leaf, combine, depth)
                                   : WalkDetail::foldOperand<false>(e, leaf, combine, depth);
}

}  // namespace Main
