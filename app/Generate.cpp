// Drawing random expressions by splitting seeds down the tree.
#include "app/Generate.hpp"

#include <array>
#include <span>
#include <utility>

#include "check/Gen.hpp"

namespace Main {

namespace {

// One of the four alternatives of a nonzero budget, listed in the order of Tag: the leaf first.
struct Alternative {
  Tag variant;
  Int operandBudget;

  Exp operator()(Check::Seed t, Int size) const {
    if (variant == Tag::ANum) return ANum(Check::arbitraryInt(t, size));
    const auto [a, b] = Check::split(t);
    const Check::Seed c = Check::split(b).first;  // the second half of b is never used
    Exp left = genExp(operandBudget)(a, size);
    Exp right = genExp(operandBudget)(c, size);
    return makeOperator(variant, std::move(left), std::move(right));
  }
};

}  // namespace

Exp ExpGen::operator()(Check::Seed s, Int size) const {
  // A negative budget would halve towards -1 and never end; it draws a literal, as 0 does.
  if (budget <= 0) return ANum(Check::arbitraryInt(s, size));
  const Int half = budget / 2;
  const std::array<Alternative, 4> alternatives{{
      {Tag::ANum, half},
      {Tag::APlus, half},
      {Tag::ASub, half},
      {Tag::AMult, half},
  }};
  return Check::oneof(std::span<const Alternative>(alternatives), s, size);
}

ExpGen genExp(Int n) noexcept {
  return ExpGen{n};
}

Exp drawExp(Check::Seed s, Int size) {
  return genExp(size)(s, size);
}

}  // namespace Main
