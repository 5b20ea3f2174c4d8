// The one-level simplifier and its correctness property.
#pragma once

#include "app/Exp.hpp"

namespace Main {

/// Drops one neutral literal at the top of e: x + 0, 0 + x, x - 0, x * 1 and 1 * x give x (the
/// right operand is looked at first). Returns one of e's own operands or e itself, never a new
/// node; constant time, allocates nothing.
Exp optimize(const Exp& e) noexcept;

/// Whether eval(optimize(e)) equals eval(e).
bool prop_OptimizeCorrect(const Exp& e);

}  // namespace Main
