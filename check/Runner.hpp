// The property-based test runner: settings, tested cases, properties and the run with its report.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "check/Random.hpp"
#include "check/Stream.hpp"

namespace Check {

/// A seed and size with which to repeat an earlier run.
struct Replay {
  Seed seed;
  std::int64_t size;
};

/// How a run goes; the member initialisers are the standard settings.
struct Settings {
  /// Start from this seed, not from a split of the process-wide generator, and draw the first
  /// case at this size (later cases at the usual sizes).
  std::optional<Replay> replay;
  /// Passed cases after which the run succeeds.
  std::int64_t requiredSuccesses = 100;
  /// The run gives up once the declined cases reach this factor times the larger of the passed
  /// cases and requiredSuccesses.
  std::int64_t discardRatio = 10;
  /// Upper bound of a case's size; 0 or less gives every case size 0.
  std::int64_t maxSize = 100;
  /// Off: the run writes nothing at all, on neither stream.
  bool printReport = true;
  /// Bound on successful shrinks plus all failed shrink tries.
  std::int64_t shrinkLimit = std::numeric_limits<std::int64_t>::max();
};

/// The decision on one case: it passed, failed for a reason, or the property declined it.
struct Verdict {
  enum class Kind { Pass, Fail, Discard };
  Kind kind;
  std::string reason;  // empty unless Fail

  static Verdict pass() { return {Kind::Pass, {}}; }
  static Verdict fail(std::string reason) { return {Kind::Fail, std::move(reason)}; }
  static Verdict discard() { return {Kind::Discard, {}}; }
};

struct TestCase;

/// The shrink candidates of a case: an on-demand sequence of further tested cases.
class Candidates {
 public:
  /// Gives the next candidate or nothing at the end; called only as far as the runner tries.
  using Producer = std::function<std::optional<TestCase>()>;

  /// The empty sequence.
  Candidates() = default;
  explicit Candidates(Producer produce) : produce_(std::move(produce)) {}

  /// The next candidate, or nothing once the sequence has ended.
  std::optional<TestCase> next();

 private:
  Producer produce_;
};

/// One case as the runner sees it; each part is computed only when the runner asks for it, and
/// may raise (the runner's guard catches it). An empty part counts as absent: no lines, no
/// candidates; an absent verdict is not allowed.
struct TestCase {
  std::function<Verdict()> verdict;
  /// The counterexample lines, without line feeds.
  std::function<std::vector<std::string>()> lines;
  std::function<Candidates()> candidates;
  /// What the three parts refer to, if they do not own it themselves: kept alive with the case,
  /// so that the parts can hold a plain pointer (stored inline, with no allocation of its own).
  std::shared_ptr<const void> owner = nullptr;
};

/// What the runner checks: for a seed and a size, a tested case.
using Property = std::function<TestCase(Seed, std::int64_t size)>;

namespace detail {

template <class T, class Shrink, class Print, class Pred>
struct Judge {
  Shrink shrink;
  Print print;
  Pred pred;
};

template <class T, class J>
TestCase testedCase(std::shared_ptr<const J> judge, T value);

// The candidates of value: each candidate the shrinker gives, as a tested case of its own.
template <class T, class J>
Candidates candidatesOf(const std::shared_ptr<const J>& judge, const T& value) {
  using Shrinks = std::decay_t<decltype(judge->shrink(value))>;
  auto produce = [judge](Shrinks& shrinks) -> std::optional<TestCase> {
    auto candidate = shrinks.next();
    if (!candidate) return std::nullopt;
    return testedCase<T>(judge, T(std::move(*candidate)));
  };
  // std::function needs a copyable target; a move-only sequence is held through a pointer.
  if constexpr (std::is_copy_constructible_v<Shrinks>) {
    return Candidates(
        [produce, shrinks = judge->shrink(value)]() mutable { return produce(shrinks); });
  } else {
    auto shrinks = std::make_shared<Shrinks>(judge->shrink(value));
    return Candidates([produce, shrinks] { return produce(*shrinks); });
  }
}

template <class T, class J>
TestCase testedCase(std::shared_ptr<const J> judge, T value) {
  struct Held {
    std::shared_ptr<const J> judge;
    T value;
  };
  auto owner = std::make_shared<const Held>(Held{std::move(judge), std::move(value)});
  const Held* held = owner.get();
  return TestCase{
      [held] {
        return static_cast<bool>(held->judge->pred(held->value)) ? Verdict::pass()
                                                                 : Verdict::fail("Falsified");
      },
      [held] { return std::vector<std::string>(held->judge->print(held->value)); },
      [held] { return candidatesOf<T>(held->judge, held->value); },
      std::move(owner),
  };
}

}  // namespace detail

/// The property "pred holds for every value of gen", shrinking with shrink and showing a value
/// with print. For seed S and size z it splits S and draws x = gen(first half, z) (the second
/// half is unused). The case of x: verdict pass when pred(x) is true, else fail("Falsified");
/// lines print(x); candidates the cases of the values that shrink(x).next() gives, made alike,
/// each only when asked for. gen, shrink, print and pred are called as const; shrink(x) returns
/// a sequence object with std::optional<U> next(), U convertible to x's type. Cost per case:
/// one shared allocation holding x, which the three parts point to.
template <class Gen, class Shrink, class Print, class Pred>
Property forAllShrink(Gen gen, Shrink shrink, Print print, Pred pred) {
  using T = std::decay_t<std::invoke_result_t<const Gen&, Seed, std::int64_t>>;
  using J = detail::Judge<T, Shrink, Print, Pred>;
  auto judge = std::make_shared<const J>(J{std::move(shrink), std::move(print), std::move(pred)});
  return [gen = std::move(gen), judge](Seed s, std::int64_t size) {
    return detail::testedCase<T>(judge, gen(split(s).first, size));
  };
}

/// How a run ended.
enum class Result { Success, GaveUp, Failure };

/// What a run returns. For a failure: the shrinks made, all failed shrink tries, the reason and
/// the counterexample lines as reported; for the other results these are 0 and empty.
struct Outcome {
  Result result;
  std::int64_t passed;
  std::int64_t discarded;
  std::int64_t shrinks;
  std::int64_t failedTries;
  std::string reason;
  std::vector<std::string> counterexample;
};

/// The two streams of a run: the report goes to out, the progress text to err.
struct Console {
  OutStream& out;
  OutStream& err;
};

/// The size of the next case from the passed count, the recent discards (since the last pass),
/// the maximum size and the required successes: cycles 0 .. maxSize - 1 (stretched over the
/// last, shorter cycle), plus a tenth of the recent discards, at most maxSize. Never overflows,
/// never negative; 0 when maxSize is 0 or less.
std::int64_t caseSize(std::int64_t passed, std::int64_t recentDiscards, std::int64_t maxSize,
                      std::int64_t requiredSuccesses) noexcept;

/// Runs the property on standard output and standard error. See the other overload.
Outcome run(const Settings& settings, const Property& property);

/// Checks property case after case and writes the report to console.out: tests until enough
/// cases passed or too many were declined, shrinks the first failing case greedily, and writes
/// the success, give-up or failure report, each of its lines in one write. While it runs, a
/// one-line progress text stands on console.err, but only when that is a terminal (asked once,
/// at the start); console.err is line buffered for the run and gets its mode back at the end.
/// Errors raised by the property's parts make a case fail; UserInterrupt (looked at before every
/// case and every candidate) and failed writes of the report or the progress text end the run
/// and pass to the caller.
Outcome run(const Settings& settings, const Property& property, Console console);

}  // namespace Check
