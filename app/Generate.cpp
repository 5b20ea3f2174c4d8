// Drawing random expressions by splitting seeds down the tree.
#include "app/Generate.hpp"

#include <array>
#include <span>
#include <utility>

#include "check/Gen.hpp"

namespace Main {

namespace {

Exp drawAt(Int budget, Check::Seed s, Int size);

// One of the four alternatives of a nonzero budget, listed in the order of Tag: the leaf first.
struct Alternative {
  Tag variant;
  Int operandBudget;

  Exp operator()(Check::Seed t, Int size) const {
    if (variant == Tag::ANum) return makeLiteral(Check::arbitraryInt(t, size));
    const auto [a, b] = Check::split(t);
    const Check::Seed c = Check::split(b).first;  // the second half of b is never used
    Exp left = drawAt(operandBudget, a, size);
    Exp right = drawAt(operandBudget, c, size);
    return makeOperator(variant, std::move(left), std::move(right));
  }
};

// A nonzero budget: a uniform choice among the four alternatives.
Exp choose(Int budget, Check::Seed s, Int size) {
  const Int half = budget >> 1;  // budget > 0: the floor of half
  const std::array<Alternative, 4> alternatives{{
      {Tag::ANum, half},
      {Tag::APlus, half},
      {Tag::ASub, half},
      {Tag::AMult, half},
  }};
  return Check::oneof(std::span<const Alternative>(alternatives), s, size);
}

// What genExp(budget) draws. A negative budget would halve towards -1 and never end; it draws
// a literal, as 0 does. Kept apart from choose so that a literal costs no more than its draw.
inline Exp drawAt(Int budget, Check::Seed s, Int size) {
  return budget <= 0 ? makeLiteral(Check::arbitraryInt(s, size)) : choose(budget, s, size);
}

}  // namespace

Exp ExpGen::operator()(Check::Seed s, Int size) const {
  return drawAt(budget, s, size);
}

ExpGen genExp(Int n) noexcept {
  return ExpGen{n};
}

Exp drawExp(Check::Seed s, Int size) {
  return genExp(size)(s, size);
}

}  // namespace Main
