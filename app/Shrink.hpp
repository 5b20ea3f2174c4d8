// The expression shrinker: the ordered, on-demand candidates of an expression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/Exp.hpp"
#include "check/Shrink.hpp"

namespace Main {

/// The shrink candidates of one expression, each the input with one place changed, given one
/// per call in pre-order: at an operator its left operand, its right operand, then the
/// candidates inside the left operand, then those inside the right one, each wrapped in one new
/// node of the same variant; at a literal, a new ANum for each of its integer candidates.
/// Operand candidates are the input's own nodes. Nothing after the last candidate asked for is
/// computed; a candidate d levels down costs d new nodes (plus one ANum at a literal).
class ExpShrinks {
 public:
  explicit ExpShrinks(Exp e);

  /// The next candidate, or nothing when the sequence has ended.
  std::optional<Exp> next();

  /// How many nodes have had their own candidates started, the input's included: what the
  /// sequence has looked into so far.
  std::size_t started() const noexcept { return started_; }

 private:
  enum class Stage : std::uint8_t { GiveLeft, GiveRight, EnterLeft, EnterRight, Done };
  struct Frame {
    Exp node;
    Stage stage;
    Check::IntShrinks literal;  // used by ANum frames only
  };

  void enter(Exp node);
  Exp placeInPath(Exp replacement) const;

  // The nodes from the input down to the place now being changed.
  std::vector<Frame> path_;
  std::size_t started_ = 0;
};

/// The candidates of e. Pure: e always yields equal candidates in the same order.
ExpShrinks shrinkExp(const Exp& e);

}  // namespace Main
