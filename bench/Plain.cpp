// Building, dropping and walking plain trees.
#include "bench/Plain.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Show.hpp"
#include "app/Text.hpp"

namespace Bench {

namespace {

using Main::Tag;

struct MakePlain {
  static std::unique_ptr<PlainNode> leaf(Int value) {
    return std::make_unique<PlainNode>(Tag::ANum, value, nullptr, nullptr);
  }
  static std::unique_ptr<PlainNode> op(Tag tag, std::unique_ptr<PlainNode> left,
                                       std::unique_ptr<PlainNode> right) {
    // The 0 is a filler: the walks below read value only where the tag is ANum.
    return std::make_unique<PlainNode>(tag, 0, std::move(left), std::move(right));
  }
};

Main::SInstr instructionFor(const PlainNode& e) {
  switch (e.tag) {
    case Tag::ANum: return Main::SPush(e.value);
    case Tag::APlus: return Main::SPlus;
    case Tag::ASub: return Main::SSub;
    case Tag::AMult: return Main::SMult;
  }
  return Main::SPlus;  // unreachable
}

// The right operand's code, the left operand's, then the node's own instruction.
void compileInto(const PlainNode& e, Main::Program& program) {
  if (e.tag != Tag::ANum) {
    // The order has to match Main::compile's, because the benchmark compares both programs and
    // skips the row when they differ. For ASub (ANum 5) (ANum 3) this appends SPush 3, SPush 5,
    // SSub.
    compileInto(*e.right, program);
    compileInto(*e.left, program);
  }
  program.push_back(instructionFor(e));
}

// Indexed by Tag, as show writes them.
constexpr std::array<std::string_view, 4> names{"ANum ", "APlus ", "ASub ", "AMult "};

void showInto(Int d, const PlainNode& e, Main::Text& out) {
  // Operands are written at fieldPrecedence and so always enclosed; only the outermost node, which
  // plainShow starts at 0, goes bare. A literal -2 as an operand becomes (ANum (-2)), its own
  // parentheses coming from showsPrec.
  const bool enclose = d >= Main::fieldPrecedence;
  if (enclose) out << '(';
  out << names[static_cast<std::size_t>(e.tag)];
  if (e.tag == Tag::ANum) {
    Main::showsPrec(Main::fieldPrecedence, e.value, out);
  } else {
    showInto(Main::fieldPrecedence, *e.left, out);
    out << ' ';
    showInto(Main::fieldPrecedence, *e.right, out);
  }
  if (enclose) out << ')';
}

}  // namespace

PlainTree::~PlainTree() {
  // Each node is detached from its operands before it goes, so no destructor recurses.
  std::vector<std::unique_ptr<PlainNode>> todo;
  if (root_) todo.push_back(std::move(root_));
  while (!todo.empty()) {
    const std::unique_ptr<PlainNode> node = std::move(todo.back());
    todo.pop_back();
    if (node->left) todo.push_back(std::move(node->left));
    if (node->right) todo.push_back(std::move(node->right));
  }
}

PlainTree makePlainTree(Shape shape, Int nodes) {
  MakePlain make;
  return PlainTree(buildTree(make, shape, nodes));
}

// Recurses once per level, as do the other walks here, so the call stack must hold the tree's full
// height; the suite's main raises the stack limit for the long chains.
Int plainEval(const PlainNode& e) {
  switch (e.tag) {
    case Tag::ANum: return e.value;
    case Tag::APlus: return Main::wrapAdd(plainEval(*e.left), plainEval(*e.right));
    case Tag::ASub: return Main::wrapSub(plainEval(*e.left), plainEval(*e.right));
    case Tag::AMult: return Main::wrapMul(plainEval(*e.left), plainEval(*e.right));
  }
  return 0;  // unreachable
}

bool plainEqual(const PlainNode& a, const PlainNode& b) {
  if (a.tag != b.tag) return false;
  if (a.tag == Tag::ANum) return a.value == b.value;
  // Stops at the first difference, but takes no shortcut when a and b are the same node: equal
  // trees are walked to the last literal.
  return plainEqual(*a.left, *b.left) && plainEqual(*a.right, *b.right);
}

Main::Program plainCompile(const PlainNode& e) {
  // Reserved as compile reserves, so that both programs grow through the same sizes.
  Main::Program program;
  program.reserve(64);
  compileInto(e, program);
  return program;
}

std::string plainShow(const PlainNode& e) {
  Main::Text out;
  showInto(0, e, out);
  return out.take();
}

}  // namespace Bench
