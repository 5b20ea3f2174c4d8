// Construction, release, evaluation and equality of expressions.
#include "app/Exp.hpp"

#include <array>
#include <cstddef>

#include "app/Walk.hpp"
#include "app/WorkStack.hpp"

namespace Main {

namespace {

// All three results are worked out and the operator's looked up, so that no branch depends
// on the operators of a random tree. A literal is not combined; its slot is never read.
Int combine(Tag op, Int left, Int right) noexcept {
  const std::array<Int, 4> byTag{left, wrapAdd(left, right), wrapSub(left, right),
                                 wrapMul(left, right)};
  return byTag[static_cast<std::size_t>(op)];
}

// Drops one of node's holds. Returns whether it was the last; the caller then has node alone.
template <class Node>
bool droppedLast(const Node* node) noexcept {
  // The sole holder has no one to race with: no other thread can take or drop a hold. Acquiring
  // the count orders the other holders' last reads before whatever the caller does next.
  if (node->holders.load(std::memory_order_acquire) == 1) return true;
  return node->holders.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

}  // namespace

void Exp::letGo(const Node* node) noexcept {
  if (droppedLast(node)) release(node);
}

void Exp::release(const Node* top) noexcept {
  static_assert(sizeof(Node) <= NodeMemory::blockSize);
  static_assert(alignof(Node) <= NodeMemory::blockAlign);
  static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
  // Left operands are followed down; each operator waits, linked through its left slot (no
  // longer needed once followed), until its right operand's turn. So no stack grows, and every
  // node is touched twice at most. Only nodes that nothing else holds are changed, and they were
  // created non-const.
  NodeMemory::Returns memory;
  const auto free = [&memory](Node* node) {
    node->~Node();
    memory.give(node);
  };
  const auto ownIfLast = [](const Node* node) {
    return node != nullptr && droppedLast(node) ? const_cast<Node*>(node) : nullptr;
  };
  Node* waiting = nullptr;
  Node* at = const_cast<Node*>(top);
  for (;;) {
    while (at != nullptr) {
      if (at->tag == Tag::ANum) {
        free(at);
        break;
      }
      const Node* left = std::exchange(at->operands.left.node_, waiting);
      waiting = at;
      at = ownIfLast(left);
    }
    if (waiting == nullptr) return;
    Node* op = waiting;
    waiting = const_cast<Node*>(op->operands.left.node_);
    const Node* right = op->operands.right.node_;
    free(op);
    at = ownIfLast(right);
  }
}

Exp ANum(Int value) {
  return makeLiteral(value);
}

Exp APlus(Exp left, Exp right) {
  return makeOperator(Tag::APlus, std::move(left), std::move(right));
}
Exp ASub(Exp left, Exp right) {
  return makeOperator(Tag::ASub, std::move(left), std::move(right));
}
Exp AMult(Exp left, Exp right) {
  return makeOperator(Tag::AMult, std::move(left), std::move(right));
}

Int eval(const Exp& e) {
  return foldPostorder(
      e, Order::LeftFirst, [](const Exp& literal) { return literal.value(); },
      [](const Exp& op, Int left, Int right) { return combine(op.tag(), left, right); });
}

namespace {

// Equality at any depth: left operands are descended into, while the right operand pairs wait
// here, so a chain that grows through right operands is compared at constant depth.
bool equalByStack(const Exp& a, const Exp& b) {
  struct Pair {
    const Exp* a;
    const Exp* b;
  };
  WorkStack<Pair> pendingRights;
  Pair at{&a, &b};
  for (;;) {
    if (at.a->tag() != at.b->tag()) return false;
    if (at.a->tag() == Tag::ANum) {
      if (at.a->value() != at.b->value()) return false;
      if (pendingRights.empty()) return true;
      at = pendingRights.pop();
      continue;
    }
    pendingRights.push({&at.a->right(), &at.b->right()});
    at = {&at.a->left(), &at.b->left()};
  }
}

// Left operand nesting compared by recursion, cheaper than the stack; deeper ones go to it.
constexpr int recursiveEqualDepth = 128;

bool equalFrom(const Exp* a, const Exp* b, int depthLeft) {
  for (;;) {
    if (a->tag() != b->tag()) return false;
    if (a->tag() == Tag::ANum) return a->value() == b->value();
    if (depthLeft == 0) return equalByStack(*a, *b);
    if (!equalFrom(&a->left(), &b->left(), depthLeft - 1)) return false;
    a = &a->right();
    b = &b->right();
  }
}

}  // namespace

bool operator==(const Exp& a, const Exp& b) {
  return equalFrom(&a, &b, recursiveEqualDepth);
}

}  // namespace Main
