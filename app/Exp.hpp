// The expression type Exp, its constructors, its evaluator and its structural equality.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "app/NodeMemory.hpp"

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
/// number of parents, and by any number of threads, which may read, copy and drop them at once.
/// Dropping the last reference to a tree of any depth is safe: nodes are released in a loop in
/// constant space.
class Exp {
 public:
  /// Shares other's node: one atomic increment.
  Exp(const Exp& other) noexcept : node_(other.node_) { hold(node_); }
  /// Takes other's node; other is left empty, fit only to be assigned or dropped.
  Exp(Exp&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  Exp& operator=(const Exp& other) noexcept {
    Exp copy(other);
    std::swap(node_, copy.node_);
    return *this;
  }
  Exp& operator=(Exp&& other) noexcept {
    Exp taken(std::move(other));
    std::swap(node_, taken.node_);
    return *this;
  }
  /// Releases the node when this was its last holder, and so on down the tree.
  ~Exp() {
    if (node_ != nullptr) letGo(node_);
  }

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
  explicit Exp(const Node* node) noexcept : node_(node) {}
  friend Exp makeLiteral(Int);
  friend Exp makeOperator(Tag, Exp, Exp);

  static void hold(const Node* node) noexcept;
  // Drops one hold on node, releasing it and what only it held when that was the last.
  static void letGo(const Node* node) noexcept;
  // Frees node, which nothing holds any more, and every node below that only it held.
  static void release(const Node* node) noexcept;

  const Node* node_;
};

// A literal or an operator over two operands, with the count of its holders; 24 bytes.
struct Exp::Node {
  struct Operands {
    Exp left;
    Exp right;
  };

  explicit Node(Int v) noexcept : tag(Tag::ANum), value(v) {}
  Node(Tag op, Exp l, Exp r) noexcept : tag(op), operands{std::move(l), std::move(r)} {}
  // The operands are let go by release, which frees nodes in a loop rather than recursively.
  ~Node() {}

  mutable std::atomic<std::uint32_t> holders{1};
  Tag tag;
  union {
    Int value;          // a literal's
    Operands operands;  // an operator's
  };
};

inline void Exp::hold(const Node* node) noexcept {
  // A new hold needs an existing one, which keeps the node alive: no ordering is needed.
  if (node != nullptr) node->holders.fetch_add(1, std::memory_order_relaxed);
}

inline Tag Exp::tag() const noexcept {
  return node_->tag;
}
inline Int Exp::value() const noexcept {
  return node_->value;
}
inline const Exp& Exp::left() const noexcept {
  return node_->operands.left;
}
inline const Exp& Exp::right() const noexcept {
  return node_->operands.right;
}

/// A literal. Allocates one node.
Exp ANum(Int value);
/// What ANum gives, built inline, for code that makes many nodes. Raises std::bad_alloc.
inline Exp makeLiteral(Int value) {
  return Exp(new (NodeMemory::take()) Exp::Node(value));
}
/// The operator node of variant op (not Tag::ANum) over left and right, built inline. Allocates
/// one node; raises std::bad_alloc.
inline Exp makeOperator(Tag op, Exp left, Exp right) {
  return Exp(new (NodeMemory::take()) Exp::Node(op, std::move(left), std::move(right)));
}
/// Sum, difference and product of left and right. Each allocates one node.
Exp APlus(Exp left, Exp right);
Exp ASub(Exp left, Exp right);
Exp AMult(Exp left, Exp right);

/// The value of e: left operand, then right operand, combined with wrap-around arithmetic.
/// Never fails; linear in the nodes reached (a shared subtree counts each time it is reached);
/// any depth is safe, as for every walk over expressions.
Int eval(const Exp& e);

/// Structural equality: same variants, same literals, node by node. Allocates nothing for
/// expressions whose left-operand nesting stays below 128; right operands are compared in a
/// loop. `!=` is its negation.
bool operator==(const Exp& a, const Exp& b);

}  // namespace Main
