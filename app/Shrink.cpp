// Walking an expression's shrink candidates one at a time.
#include "app/Shrink.hpp"

#include <utility>

namespace Main {

ExpShrinks::ExpShrinks(Exp e) {
  enter(std::move(e));
}

void ExpShrinks::enter(Exp node) {
  const Int literal = node.tag() == Tag::ANum ? node.value() : 0;
  path_.push_back(Frame{std::move(node), Stage::GiveLeft, Check::IntShrinks(literal)});
  ++started_;
}

Exp ExpShrinks::placeInPath(Exp replacement) const {
  // Every frame above the deepest is walking one of its operands: the left one while it waits
  // to enter the right (EnterRight), the right one once both are entered (Done).
  for (std::size_t i = path_.size() - 1; i-- > 0;) {
    const Exp& parent = path_[i].node;
    replacement = path_[i].stage == Stage::EnterRight
                      ? makeOperator(parent.tag(), std::move(replacement), parent.right())
                      : makeOperator(parent.tag(), parent.left(), std::move(replacement));
  }
  return replacement;
}

std::optional<Exp> ExpShrinks::next() {
  while (!path_.empty()) {
    Frame& frame = path_.back();
    if (frame.node.tag() == Tag::ANum) {
      if (frame.node.value() != 0) {
        if (const std::optional<Int> smaller = frame.literal.next()) {
          return placeInPath(ANum(*smaller));
        }
      }
      path_.pop_back();
      continue;
    }
    switch (frame.stage) {
      case Stage::GiveLeft: frame.stage = Stage::GiveRight; return placeInPath(frame.node.left());
      case Stage::GiveRight: frame.stage = Stage::EnterLeft; return placeInPath(frame.node.right());
      case Stage::EnterLeft:
        frame.stage = Stage::EnterRight;
        enter(frame.node.left());  // copies the operand before the path grows
        continue;
      case Stage::EnterRight:
        frame.stage = Stage::Done;
        enter(frame.node.right());
        continue;
      case Stage::Done: path_.pop_back(); continue;
    }
  }
  return std::nullopt;
}

ExpShrinks shrinkExp(const Exp& e) {
  return ExpShrinks(e);
}

}  // namespace Main
