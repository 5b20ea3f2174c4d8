// forEachPostorder: the operand-first walk over an expression that eval and compile share.
#pragma once

#include "app/Exp.hpp"
#include "app/WorkStack.hpp"

namespace Main {

/// Which operand a walk visits first.
enum class Order : bool { LeftFirst, RightFirst };

/// Calls visit(node) for every node of e, each after all nodes of its operands, the operand
/// named by order first. Linear in the node count; nests no calls, whatever the depth.
template <class Visit>
void forEachPostorder(const Exp& e, Order order, Visit&& visit) {
  const bool leftFirst = order == Order::LeftFirst;
  // The operators on the path to the node at hand, each marked once its second operand's
  // walk has begun.
  struct Pending {
    const Exp* op;
    bool inSecond;
  };
  WorkStack<Pending> path;
  const Exp* at = &e;
  for (;;) {
    while (at->tag() != Tag::ANum) {
      path.push({at, false});
      at = leftFirst ? &at->left() : &at->right();
    }
    // Visit the literal, then each operator above it whose second operand is done too.
    const Exp* done = at;
    for (;;) {
      visit(*done);
      if (path.empty()) return;
      Pending& parent = path.top();
      if (!parent.inSecond) {
        parent.inSecond = true;
        at = leftFirst ? &parent.op->right() : &parent.op->left();
        break;
      }
      done = parent.op;
      path.pop();
    }
  }
}

}  // namespace Main
