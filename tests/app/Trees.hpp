// Expressions for tests: long chains and a balanced tree.
#pragma once

#include "app/Exp.hpp"

namespace Main::Trees {

/// n APlus nodes, each the left operand of the next: ((1 + 1) + 1) + ... ; value n + 1.
inline Exp leftChain(Int n) {
  Exp e = ANum(1);
  for (Int i = 0; i < n; ++i) e = APlus(e, ANum(1));
  return e;
}

/// n APlus nodes, each the right operand of the next: 1 + (1 + (1 + ...)); value n + 1.
inline Exp rightChain(Int n) {
  Exp e = ANum(1);
  for (Int i = 0; i < n; ++i) e = APlus(ANum(1), e);
  return e;
}

}  // namespace Main::Trees
