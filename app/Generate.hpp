// The random expression generator: genExp and drawExp.
#pragma once

#include "app/Exp.hpp"
#include "check/Random.hpp"

namespace Main {

/// The generator of expressions at nesting budget `budget`. At budget 0 (or below) it draws a
/// literal; above, a literal, APlus, ASub or AMult with equal chance, the operands drawn at half
/// the budget (floor). Literals lie in [-size, size]. The same seed and size give the same tree.
struct ExpGen {
  Int budget;

  /// Draws one expression from seed s at size `size`; allocates one node per node drawn and
  /// nothing else.
  Exp operator()(Check::Seed s, Int size) const;
};

/// The generator of expressions at nesting budget n.
ExpGen genExp(Int n) noexcept;

/// The generator that the check runs: genExp(size) with the same seed, unsplit, and size.
Exp drawExp(Check::Seed s, Int size);

}  // namespace Main
