// The check that exprcheck runs: its settings, its property, and main.
#pragma once

#include <string>
#include <vector>

#include "app/Exp.hpp"
#include "check/Runner.hpp"

namespace Main {

/// The counterexample lines of e: the one line show(e), made when called.
std::vector<std::string> printExp(const Exp& e);

/// The settings of the check: no replay seed, 10000 required successes, discard ratio 10,
/// maximum size 100, report printing on, the largest Int as shrink limit.
Check::Settings checkSettings();

/// The property of the check: drawExp on the first half of each case's seed, shrinkExp,
/// printExp and the predicate prop_CompileCorrect.
Check::Property compileProperty();

/// Runs the check once with checkSettings() and compileProperty(), writing the report, and
/// returns whatever the outcome. Raises what the runner does not catch: a failed write of the
/// report or the progress text, and Check::UserInterrupt.
void main();

}  // namespace Main
