// Construction, release, evaluation and equality of expressions.
#include "app/Exp.hpp"

#include <utility>

#include "app/NodePool.hpp"
#include "app/Walk.hpp"
#include "app/WorkStack.hpp"

namespace Main {

namespace {

Int combine(Tag op, Int left, Int right) noexcept {
  switch (op) {
    case Tag::APlus: return wrapAdd(left, right);
    case Tag::ASub: return wrapSub(left, right);
    case Tag::AMult: return wrapMul(left, right);
    case Tag::ANum: break;
  }
  return left;  // unreachable: literals are not combined
}

// Whether operand is an operator node that nothing else holds: releasing it would release its
// operands in turn, recursively.
template <class Link>
bool solelyHeldOperator(const Link& node) noexcept {
  return node && node->tag != Tag::ANum && node.use_count() == 1;
}

// How many node releases are nested on this thread's call stack right now.
thread_local int releaseNesting = 0;

// Below this many nested releases, operands are released by the ordinary recursion, which is
// cheaper; deeper ones go to the loop of releaseOperand, which takes constant stack.
constexpr int recursiveReleaseDepth = 128;

}  // namespace

Exp::Node::~Node() {
  if (releaseNesting < recursiveReleaseDepth) {
    ++releaseNesting;
    left.node_.reset();
    right.node_.reset();
    --releaseNesting;
    return;
  }
  releaseOperand(left);
  releaseOperand(right);
}

void Exp::releaseOperand(Exp& operand) noexcept {
  // Releases a solely held subtree in a loop, in constant space: while the node at hand has a
  // solely held left operand, rotate that operand up into its place; otherwise release the node,
  // which now holds nothing that would recurse, and go on with its right operand. Only nodes
  // that no one else can see are changed, and they were created non-const.
  if (!solelyHeldOperator(operand.node_)) return;
  std::shared_ptr<const Node> at = std::move(operand.node_);
  while (at) {
    Node& node = const_cast<Node&>(*at);
    if (solelyHeldOperator(node.left.node_)) {
      std::shared_ptr<const Node> up = std::move(node.left.node_);
      Node& upper = const_cast<Node&>(*up);
      node.left.node_ = std::move(upper.right.node_);
      upper.right.node_ = std::move(at);
      at = std::move(up);
    } else {
      std::shared_ptr<const Node> next =
          solelyHeldOperator(node.right.node_) ? std::move(node.right.node_) : nullptr;
      at = std::move(next);  // releases node: its operands end here, without recursion
    }
  }
}

Exp ANum(Int value) {
  return Exp(
      std::allocate_shared<Exp::Node>(NodeAllocator<Exp::Node>(), Tag::ANum, value, Exp(), Exp()));
}

Exp makeOperator(Tag op, Exp left, Exp right) {
  return Exp(std::allocate_shared<Exp::Node>(NodeAllocator<Exp::Node>(), op, 0, std::move(left),
                                             std::move(right)));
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

bool operator==(const Exp& a, const Exp& b) {
  // Left operands are descended into; the right operand pairs wait here, so a chain that grows
  // through right operands is compared at constant depth.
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

}  // namespace Main
