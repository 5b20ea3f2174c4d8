// Writing expressions, instructions and their lists as text.
#include "app/Show.hpp"

#include <array>
#include <string_view>

#include "app/WorkStack.hpp"

namespace Main {

namespace {

// Indexed by Tag: each name with the space that separates it from the first field.
constexpr std::array<std::string_view, 4> expNames{"ANum ", "APlus ", "ASub ", "AMult "};

// Indexed by Code: SPush is always followed by its operand, the others stand alone.
constexpr std::array<std::string_view, 4> instrNames{"SPush ", "SPlus", "SSub", "SMult"};

template <class T>
void showListOf(std::span<const T> xs, Text& out) {
  out << '[';
  bool first = true;
  for (const T& x : xs) {
    if (!first) out << ',';
    first = false;
    showsPrec(0, x, out);
  }
  out << ']';
}

template <class T>
std::string showAlone(const T& x) {
  Text out;
  showsPrec(0, x, out);
  return out.take();
}

}  // namespace

void showsPrec(Int d, Int n, Text& out) {
  // The quotient and remainder are negated separately: the smallest Int has no negation.
  Int quotient = n / 10;
  Int remainder = n % 10;
  if (n < 0) {
    quotient = -quotient;
    remainder = -remainder;
  }
  std::array<char, 20> digits{};
  std::size_t start = digits.size();
  digits[--start] = static_cast<char>('0' + remainder);
  for (; quotient != 0; quotient /= 10) digits[--start] = static_cast<char>('0' + quotient % 10);

  const bool enclose = n < 0 && d > 6;
  if (enclose)
    out << "(-";
  else if (n < 0)
    out << '-';
  out << std::string_view(digits.data() + start, digits.size() - start);
  if (enclose) out << ')';
}

void showsPrec(Int d, const Exp& e, Text& out) {
  // The operators on the path to the node at hand, each waiting for its right operand, then for
  // its closing parenthesis. Every operand is written at fieldPrecedence, so enclosed.
  struct Pending {
    const Exp* op;
    bool enclosed;
    bool rightStarted;
  };
  WorkStack<Pending> path;
  const Exp* at = &e;
  bool enclosed = d >= fieldPrecedence;
  for (;;) {
    if (enclosed) out << '(';
    out << expNames[static_cast<std::size_t>(at->tag())];
    if (at->tag() != Tag::ANum) {
      path.push({at, enclosed, false});
      at = &at->left();
      enclosed = true;
      continue;
    }
    showsPrec(fieldPrecedence, at->value(), out);
    if (enclosed) out << ')';
    for (;;) {
      if (path.empty()) return;
      Pending& parent = path.top();
      if (!parent.rightStarted) {
        parent.rightStarted = true;
        out << ' ';
        at = &parent.op->right();
        break;
      }
      if (parent.enclosed) out << ')';
      path.pop();
    }
  }
}

void showsPrec(Int d, SInstr i, Text& out) {
  const std::string_view name = instrNames[static_cast<std::size_t>(i.code)];
  switch (i.code) {
    case Code::SPush: {
      const bool enclose = d >= fieldPrecedence;
      if (enclose) out << '(';
      out << name;
      showsPrec(fieldPrecedence, i.value, out);
      if (enclose) out << ')';
      break;
    }
    case Code::SPlus:
    case Code::SSub:
    case Code::SMult: out << name; break;
  }
}

std::string show(const Exp& e) {
  return showAlone(e);
}
std::string show(SInstr i) {
  return showAlone(i);
}

void showList(std::span<const Exp> es, Text& out) {
  showListOf(es, out);
}
void showList(std::span<const SInstr> program, Text& out) {
  showListOf(program, out);
}

}  // namespace Main
