// The expression type Exp, its constructors, its evaluator and its structural equality.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace Main {

/// A 64-bit two's-complement integer; sums, differences and products wrap around.
using Int = std::int64_t;

/// Wrap-around arithmetic, done on unsigned values so that overflow is defined.
constexpr Int wrapAdd(Int a, Int b) noexcept {
  return static_cast<Int>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
constexpr Int wrapSub(Int a, Int b) noexcept {
  return static_cast<Int>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
constexpr Int wrapMul(Int a, Int b) noexcept {
  return static_cast<Int>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

/// The four variants of an expression, in declaration order.
enum class Tag : std::uint8_t { ANum, APlus, ASub, AMult };

/// An immutable expression tree. Copies share the same node; operands may be shared by any
/// number of parents. Dropping the last reference to a tree of any depth is safe: below a
/// bounded depth of recursion, nodes are released by a loop in constant space.
class Exp {
 public:
  /// The variant of the top node.
  Tag tag() const noexcept;
  /// The literal of an ANum. Precondition: tag() == Tag::ANum.
  Int value() const noexcept;
  /// The left and right operand of an operator. Precondition: tag() != Tag::ANum.
  const Exp& left() const noexcept;
  const Exp& right() const noexcept;

  /// Whether both name the very same node: sharing, not structure (compare with ==).
  bool sameNode(const Exp& other) const noexcept { return node_ == other.node_; }

 private:
  struct Node;
  Exp() = default;  // the empty operand slots of a literal node
  explicit Exp(std::shared_ptr<const Node> node) noexcept : node_(std::move(node)) {}
  friend Exp ANum(Int);
  friend Exp makeOperator(Tag, Exp, Exp);

  // Releases operand's nodes in a loop when this was their last holder.
  static void releaseOperand(Exp& operand) noexcept;

  std::shared_ptr<const Node> node_;
};

struct Exp::Node {
  Node(Tag t, Int v, Exp l, Exp r) noexcept
      : tag(t), value(v), left(std::move(l)), right(std::move(r)) {}
  ~Node();

  Tag tag;
  Int value;
  Exp left;
  Exp right;
};

inline Tag Exp::tag() const noexcept {
  return node_->tag;
}
inline Int Exp::value() const noexcept {
  return node_->value;
}
inline const Exp& Exp::left() const noexcept {
  return node_->left;
}
inline const Exp& Exp::right() const noexcept {
  return node_->right;
}

/// A literal. Allocates one node.
Exp ANum(Int value);
/// The operator node of variant op (not Tag::ANum) over left and right. Allocates one node.
Exp makeOperator(Tag op, Exp left, Exp right);
/// Sum, difference and product of left and right. Each allocates one node.
Exp APlus(Exp left, Exp right);
Exp ASub(Exp left, Exp right);
Exp AMult(Exp left, Exp right);

/// The value of e: left operand, then right operand, combined with wrap-around arithmetic.
/// Never fails; linear in the nodes reached (a shared subtree counts each time it is reached);
/// walks with an explicit stack, so any depth is safe.
Int eval(const Exp& e);

/// Structural equality: same variants, same literals, node by node. Allocates nothing for
/// expressions whose left-operand nesting stays below 64; right operands are compared in a
/// loop. `!=` is its negation.
bool operator==(const Exp& a, const Exp& b);

}  // namespace Main
