// Running the compile-correctness check.
#include "app/Main.hpp"

#include <limits>

#include "app/Generate.hpp"
#include "app/Machine.hpp"
#include "app/Show.hpp"
#include "app/Shrink.hpp"

namespace Main {

// Joins generator, shrinker, printer and predicate into one property and runs it under fixed
// settings.
std::vector<std::string> printExp(const Exp& e) {
  return {show(e)};
}

// At size 100 the budget halves through 50, 25, 12, 6, 3 and 1 to 0, so a drawn tree has at most
// 255 nodes.
Check::Settings checkSettings() {
  return Check::Settings{
      .replay = std::nullopt,
      .requiredSuccesses = 10000,
      .discardRatio = 10,
      .maxSize = 100,
      .printReport = true,
      .shrinkLimit = std::numeric_limits<Int>::max(),
  };
}

Check::Property compileProperty() {
  return Check::forAllShrink(drawExp, shrinkExp, printExp, prop_CompileCorrect);
}

// The runner's result is dropped, so the caller gets no verdict from the return.
void main() {
  (void)Check::run(checkSettings(), compileProperty());
}

}  // namespace Main
