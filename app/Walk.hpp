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
  struct Step {
    const Exp* exp;
    bool operandsDone;
  };
  WorkStack<Step> todo;
  todo.push({&e, false});
  while (!todo.empty()) {
    const Step step = todo.pop();
    const Exp& x = *step.exp;
    if (x.tag() == Tag::ANum || step.operandsDone) {
      visit(x);
      continue;
    }
    const bool leftFirst = order == Order::LeftFirst;
    todo.push({&x, true});
    todo.push({leftFirst ? &x.right() : &x.left(), false});
    todo.push({leftFirst ? &x.left() : &x.right(), false});
  }
}

}  // namespace Main
