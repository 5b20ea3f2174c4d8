// Compiling expressions to stack code and running it.
#include "app/Machine.hpp"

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

// Room for the programs of the expressions the check draws (255 nodes at most); larger ones
// grow as usual.
constexpr std::size_t typicalProgramSize = 256;

// Replaces the top value x and the value y below it (top at the back) by op(x, y).
void replaceTopTwo(std::vector<Int>& work, Int (*op)(Int, Int)) {
  if (work.size() < 2) throw StackMachineError();
  const Int x = work.back();
  work.pop_back();
  work.back() = op(x, work.back());
}

}  // namespace

Program compile(const Exp& e) {
  Program program;
  program.reserve(typicalProgramSize);
  forEachPostorder(e, Order::RightFirst,
                   [&program](const Exp& x) { program.push_back(instructionFor(x)); });
  return program;
}

Stack exec(const Stack& stack, const Program& program) {
  // Work with the top at the back, so pushing and popping touch only the end. Each instruction
  // adds at most one value, so the room reserved here is never outgrown.
  std::vector<Int> work;
  work.reserve(stack.size() + program.size());
  work.assign(stack.rbegin(), stack.rend());
  for (const SInstr& instr : program) {
    switch (instr.code) {
      case Code::SPush: work.push_back(instr.value); break;
      case Code::SPlus: replaceTopTwo(work, wrapAdd); break;
      case Code::SSub: replaceTopTwo(work, wrapSub); break;
      case Code::SMult: replaceTopTwo(work, wrapMul); break;
    }
  }
  return Stack(work.rbegin(), work.rend());
}

bool prop_CompileCorrect(const Exp& e) {
  return exec(Stack{}, compile(e)) == Stack{eval(e)};
}

}  // namespace Main
