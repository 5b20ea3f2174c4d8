// Compiling expressions to stack code and running it.
#include "app/Machine.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "app/Walk.hpp"

namespace Main {

SInstr SPush(Int value) noexcept {
  return {Code::SPush, value};
}
const SInstr SPlus{Code::SPlus, 0};
const SInstr SSub{Code::SSub, 0};
const SInstr SMult{Code::SMult, 0};

StackMachineError::StackMachineError()
    : std::runtime_error("app/Main:(68,1)-(72,56): Non-exhaustive patterns in function exec\n") {}

namespace {

// Indexed by Tag: the instruction of each operator. A lookup rather than a switch, so that no
// branch depends on the operators of a random tree.
constexpr std::array<Code, 4> operatorCodes{Code::SPush, Code::SPlus, Code::SSub, Code::SMult};

// Room for the program of a typical expression of the check (33 nodes on average, 255 at
// most); larger ones grow as usual.
constexpr std::size_t typicalProgramSize = 64;

// Replaces the top value x and the value y below it by op(x, y). top is one past the top
// value, bottom the first; the stack grows upwards.
template <Int (*op)(Int, Int)>
Int* replaceTopTwo(Int* bottom, Int* top) {
  if (top - bottom < 2) throw StackMachineError();
  top[-2] = op(top[-1], top[-2]);
  return top - 1;
}

}  // namespace

Program compile(const Exp& e) {
  Program program;
  program.reserve(typicalProgramSize);
  // Each node's instruction is appended once its operands' code is, the right operand's first.
  // The appends are inlined into the walk, where the compiler would otherwise leave them calls.
  struct Appended {};
  foldPostorder(
      e, Order::RightFirst,
      [&program](const Exp& literal) __attribute__((always_inline)) {
        program.push_back(SPush(literal.value()));
        return Appended{};
      },
      [&program](const Exp& op, Appended, Appended) __attribute__((always_inline)) {
        program.push_back({operatorCodes[static_cast<std::size_t>(op.tag())], 0});
        return Appended{};
      });
  return program;
}

Stack exec(const Stack& stack, const Program& program) {
  // While running, the top is at the high end, where pushing and popping are cheap. Each
  // instruction adds at most one value, so the room made here is never outgrown.
  Stack work(stack.size() + program.size());
  Int* const bottom = work.data();
  Int* top = std::reverse_copy(stack.begin(), stack.end(), bottom);
  for (const SInstr& instr : program) {
    switch (instr.code) {
      case Code::SPush: *top++ = instr.value; break;
      case Code::SPlus: top = replaceTopTwo<wrapAdd>(bottom, top); break;
      case Code::SSub: top = replaceTopTwo<wrapSub>(bottom, top); break;
      case Code::SMult: top = replaceTopTwo<wrapMul>(bottom, top); break;
    }
  }
  work.resize(static_cast<std::size_t>(top - bottom));
  std::reverse(work.begin(), work.end());  // the first element on top, as callers see it
  return work;
}

bool prop_CompileCorrect(const Exp& e) {
  const Stack result = exec(Stack{}, compile(e));
  return result.size() == 1 && result.front() == eval(e);  // equals the stack [eval(e)]
}

}  // namespace Main
