// Construction, release, evaluation and equality of expressions.
#include "app/Exp.hpp"

#include <utility>
#include <vector>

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

}  // namespace

Exp::Node::~Node() {
  // Releasing a uniquely held operator operand here would recurse once per level. Instead its
  // operands are moved to a local list first, so every nested release finds nothing to recurse
  // into; the first node of a deep tree to go empties the whole chain in this one loop.
  std::vector<std::shared_ptr<const Node>> doomed;
  auto adopt = [&doomed](Exp& operand) {
    if (operand.node_ && operand.node_->tag != Tag::ANum && operand.node_.use_count() == 1) {
      doomed.push_back(std::move(operand.node_));
    }
  };
  adopt(left);
  adopt(right);
  while (!doomed.empty()) {
    std::shared_ptr<const Node> node = std::move(doomed.back());
    doomed.pop_back();
    // Sole owner: no one else can see the node, which was created non-const.
    Node& owned = const_cast<Node&>(*node);
    adopt(owned.left);
    adopt(owned.right);
  }
}

Exp ANum(Int value) {
  return Exp(std::make_shared<Exp::Node>(Tag::ANum, value, Exp(), Exp()));
}

Exp makeOperator(Tag op, Exp left, Exp right) {
  return Exp(std::make_shared<Exp::Node>(op, 0, std::move(left), std::move(right)));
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
  WorkStack<Int> values;
  forEachPostorder(e, Order::LeftFirst, [&values](const Exp& x) {
    if (x.tag() == Tag::ANum) {
      values.push(x.value());
      return;
    }
    const Int right = values.pop();
    const Int left = values.pop();
    values.push(combine(x.tag(), left, right));
  });
  return values.pop();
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
