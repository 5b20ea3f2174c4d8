// The stack machine: its instruction set, the compiler that targets it, the machine itself, and
// the property that the two agree with eval.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "app/Exp.hpp"

namespace Main {

/// The four instructions, in declaration order.
enum class Code : std::uint8_t { SPush, SPlus, SSub, SMult };

/// One immutable instruction. value is read only for SPush.
struct SInstr {
  Code code;
  Int value;
};

/// Pushes value.
SInstr SPush(Int value) noexcept;
/// Replace the top value x and the value y below it by x + y, x - y and x * y.
extern const SInstr SPlus;
extern const SInstr SSub;
extern const SInstr SMult;

/// Equal when the codes agree and, for SPush, the values too. `!=` is its negation.
constexpr bool operator==(SInstr a, SInstr b) noexcept {
  return a.code == b.code && (a.code != Code::SPush || a.value == b.value);
}

/// Instructions, run first to last.
using Program = std::vector<SInstr>;
/// Values, first element on top.
using Stack = std::vector<Int>;

/// Raised by exec when an arithmetic instruction finds fewer than two values on the stack.
class StackMachineError : public std::runtime_error {
 public:
  StackMachineError();
};

/// The program of e: the right operand's code, the left operand's code, then the operator, so
/// the left value is on top when the operator runs. One instruction per node; one pass, linear
/// in the node count.
Program compile(const Exp& e);

/// Runs program on stack and returns the stack left at the end; stack itself is not changed.
/// Raises StackMachineError (and returns nothing) at the first arithmetic instruction that finds
/// fewer than two values. A loop: linear in the program's length, constant nesting.
Stack exec(const Stack& stack, const Program& program);

/// Whether running compile(e) from the empty stack leaves exactly the one value eval(e).
/// Passes on StackMachineError, which compile's programs never raise.
bool prop_CompileCorrect(const Exp& e);

}  // namespace Main
