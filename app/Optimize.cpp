// One rewrite at the top of an expression.
#include "app/Optimize.hpp"

namespace Main {

namespace {

bool isLiteral(const Exp& e, Int n) noexcept {
  // The tag is tested first, so value() is read only from ANum nodes.
  return e.tag() == Tag::ANum && e.value() == n;
}

}  // namespace

Exp optimize(const Exp& e) noexcept {
  switch (e.tag()) {
    case Tag::ANum: return e;
    case Tag::APlus:
      if (isLiteral(e.right(), 0)) return e.left();
      if (isLiteral(e.left(), 0)) return e.right();
      return e;
    // Only the right operand counts, as 0 - x is not x: ASub (ANum 0) (ANum 5) is returned whole
    // and still evaluates to -5.
    case Tag::ASub: return isLiteral(e.right(), 0) ? e.left() : e;
    case Tag::AMult:
      if (isLiteral(e.right(), 1)) return e.left();
      if (isLiteral(e.left(), 1)) return e.right();
      return e;
  }
  return e;
}

bool prop_OptimizeCorrect(const Exp& e) {
  const Int simplified = eval(optimize(e));
  return simplified == eval(e);
}

}  // namespace Main
