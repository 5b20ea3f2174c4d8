// Compiling expressions to stack code and running it.
#include "app/Machine.hpp"

#include <algorithm>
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

SInstr instructionFor(const Exp& x) noexcept {
  switch (x.tag()) {
    case Tag::ANum: return SPush(x.value());
    case Tag::APlus: return SPlus;
    case Tag::ASub: return SSub;
    case Tag::AMult: return SMult;
  }
  return SPlus;  // unreachable
}

// Room for the program of a typical expression of the check (33 nodes on average, 255 at
// most); larger ones grow as usual.
constexpr std::size_t typicalProgramSize = 64;

// Replaces the top value x and the value y below it by op(x, y), the top at work[top].
template <Int (*op)(Int, Int)>
void replaceTopTwo(Stack& work, std::size_t& top) {
  if (work.size() - top < 2) throw StackMachineError();
  const Int x = work[top];
  ++top;
  work[top] = op(x, work[top]);
}

}  // namespace

Program compile(const Exp& e) {
  Program program;
  program.reserve(typicalProgramSize);
  // Each node's instruction is appended once its operands' code is, the right operand's first.
  struct Appended {};
  foldPostorder(
      e, Order::RightFirst,
      [&program](const Exp& literal) {
        program.push_back(SPush(literal.value()));
        return Appended{};
      },
      [&program](const Exp& op, Appended, Appended) {
        program.push_back(instructionFor(op));
        return Appended{};
      });
  return program;
}

Stack exec(const Stack& stack, const Program& program) {
  // The stack grows downwards from the end of one buffer, top at [top], so it is already in
  // the result's order. Each instruction adds at most one value: the buffer is never outgrown.
  Stack work(program.size() + stack.size());
  std::size_t top = program.size();
  std::copy(stack.begin(), stack.end(), work.begin() + static_cast<std::ptrdiff_t>(top));
  for (const SInstr& instr : program) {
    switch (instr.code) {
      case Code::SPush: work[--top] = instr.value; break;
      case Code::SPlus: replaceTopTwo<wrapAdd>(work, top); break;
      case Code::SSub: replaceTopTwo<wrapSub>(work, top); break;
      case Code::SMult: replaceTopTwo<wrapMul>(work, top); break;
    }
  }
  work.erase(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(top));
  return work;
}

bool prop_CompileCorrect(const Exp& e) {
  const Stack result = exec(Stack{}, compile(e));
  return result.size() == 1 && result.front() == eval(e);  // equals the stack [eval(e)]
}

}  // namespace Main
