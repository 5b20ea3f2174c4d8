// The property-based test runner: settings, tested cases, properties and the run with its report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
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

class TestCase;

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

namespace detail {

// What a case does with the model it holds: one static table for each model type.
struct CaseOperations {
  Verdict (*verdict)(const void* model);
  std::vector<std::string> (*lines)(const void* model);
  Candidates (*candidates)(const void* model);
  void (*copy)(const void* from, void* to);
  void (*relocate)(void* from, void* to) noexcept;  // moves to `to` and ends the one at from
  void (*destroy)(void* model) noexcept;
};

}  // namespace detail

/// One case as the runner sees it: a verdict, counterexample lines and shrink candidates, each
/// computed only when the runner asks for it, by a call that may raise (the runner's guard
/// catches it). A copy is a case of the same value; a moved-from case may only be assigned to
/// or destroyed.
class TestCase {
 public:
  /// The parts of a hand-made case. An empty lines or candidates part counts as none; an empty
  /// verdict is not allowed.
  struct Parts {
    std::function<Verdict()> verdict;
    /// The counterexample lines, without line feeds.
    std::function<std::vector<std::string>()> lines;
    std::function<Candidates()> candidates;
  };

  /// The case of parts, held in one shared allocation that copies of the case share.
  TestCase(Parts parts);  // implicit: parts may stand where a case is wanted

  /// The case over a Model made of args, whose parts are its verdict(), lines() and candidates(),
  /// called as const. The model is held inside the case, with no allocation, when it is
  /// nothrow-movable, copyable, at most inlineSize bytes and of fundamental alignment (copying
  /// the case copies it); otherwise in one shared allocation that copies of the case share.
  template <class Model, class... Args>
  static TestCase of(Args&&... args);

  TestCase(const TestCase& other);
  TestCase(TestCase&& other) noexcept;
  TestCase& operator=(const TestCase& other);
  TestCase& operator=(TestCase&& other) noexcept;
  ~TestCase();

  /// The decision on the case; raises what deciding it raises.
  Verdict verdict() const { return operations_->verdict(model_); }
  /// The counterexample lines, without line feeds; none if the case has none. Raises what
  /// making them raises.
  std::vector<std::string> lines() const { return operations_->lines(model_); }
  /// The shrink candidates, produced on demand; none if the case has none. Raises what starting
  /// them raises.
  Candidates candidates() const { return operations_->candidates(model_); }

  /// Room for a model held inside the case: a judge of three function pointers and a value of
  /// two words.
  static constexpr std::size_t inlineSize = 5 * sizeof(void*);

 private:
  TestCase() = default;

  alignas(std::max_align_t) std::byte model_[inlineSize];
  const detail::CaseOperations* operations_ = nullptr;  // null: moved from
};

namespace detail {

// Whether a case holds a model of type M inside itself.
template <class M>
constexpr bool heldInline() {
  return sizeof(M) <= TestCase::inlineSize && alignof(M) <= alignof(std::max_align_t) &&
         std::is_nothrow_move_constructible_v<M> && std::is_copy_constructible_v<M>;
}

template <class M>
const M& modelAt(const void* place) {
  return *std::launder(static_cast<const M*>(place));
}
template <class M>
M& modelAt(void* place) {
  return *std::launder(static_cast<M*>(place));
}

template <class M>
struct Operations {
  static Verdict verdict(const void* m) { return modelAt<M>(m).verdict(); }
  static std::vector<std::string> lines(const void* m) { return modelAt<M>(m).lines(); }
  static Candidates candidates(const void* m) { return modelAt<M>(m).candidates(); }
  static void copy(const void* from, void* to) { ::new (to) M(modelAt<M>(from)); }
  static void relocate(void* from, void* to) noexcept {
    M& source = modelAt<M>(from);
    ::new (to) M(std::move(source));
    source.~M();
  }
  static void destroy(void* m) noexcept { modelAt<M>(m).~M(); }

  static constexpr CaseOperations table{verdict, lines, candidates, copy, relocate, destroy};
};

// A model too big for the case, or not safe to move inside it, held in a shared allocation.
template <class M>
struct SharedModel {
  std::shared_ptr<const M> held;

  Verdict verdict() const { return held->verdict(); }
  std::vector<std::string> lines() const { return held->lines(); }
  Candidates candidates() const { return held->candidates(); }
};

}  // namespace detail

template <class Model, class... Args>
TestCase TestCase::of(Args&&... args) {
  TestCase made;
  if constexpr (detail::heldInline<Model>()) {
    ::new (static_cast<void*>(made.model_)) Model(std::forward<Args>(args)...);
    made.operations_ = &detail::Operations<Model>::table;
  } else {
    using Shared = detail::SharedModel<Model>;
    static_assert(detail::heldInline<Shared>());
    ::new (static_cast<void*>(made.model_))
        Shared{std::make_shared<const Model>(std::forward<Args>(args)...)};
    made.operations_ = &detail::Operations<Shared>::table;
  }
  return made;
}

inline TestCase::TestCase(const TestCase& other) {
  other.operations_->copy(other.model_, model_);
  operations_ = other.operations_;
}

inline TestCase::TestCase(TestCase&& other) noexcept
    : operations_(std::exchange(other.operations_, nullptr)) {
  if (operations_) operations_->relocate(other.model_, model_);
}

inline TestCase& TestCase::operator=(const TestCase& other) {
  if (this != &other) *this = TestCase(other);
  return *this;
}

inline TestCase& TestCase::operator=(TestCase&& other) noexcept {
  if (this != &other) {
    if (operations_) operations_->destroy(model_);
    operations_ = std::exchange(other.operations_, nullptr);
    if (operations_) operations_->relocate(other.model_, model_);
  }
  return *this;
}

inline TestCase::~TestCase() {
  if (operations_) operations_->destroy(model_);
}

/// What the runner checks: for a seed and a size, a tested case.
using Property = std::function<TestCase(Seed, std::int64_t size)>;

namespace detail {

template <class Shrink, class Print, class Pred>
struct Judge {
  Shrink shrink;
  Print print;
  Pred pred;
};

// How each case keeps its judge alive: one small and trivially copyable (function pointers,
// captureless lambdas) is copied into the case, which costs no count and no allocation; any
// other is shared by all cases, at two atomic count changes per case.
template <class J, bool copied = std::is_trivially_copyable_v<J> && sizeof(J) <= 3 * sizeof(void*)>
struct JudgeHandle {
  explicit JudgeHandle(J judge) : held(std::move(judge)) {}
  const J& get() const noexcept { return held; }
  J held;
};
template <class J>
struct JudgeHandle<J, false> {
  explicit JudgeHandle(J judge) : held(std::make_shared<const J>(std::move(judge))) {}
  const J& get() const noexcept { return *held; }
  std::shared_ptr<const J> held;
};

// The case of value: its parts apply the judge to it.
template <class T, class J>
struct Judged {
  JudgeHandle<J> judge;
  T value;

  Verdict verdict() const {
    return static_cast<bool>(judge.get().pred(value)) ? Verdict::pass()
                                                      : Verdict::fail("Falsified");
  }
  std::vector<std::string> lines() const {
    return std::vector<std::string>(judge.get().print(value));
  }
  // Each candidate the shrinker gives, as a case of its own.
  Candidates candidates() const {
    using Shrinks = std::decay_t<decltype(judge.get().shrink(value))>;
    auto produce = [handle = judge](Shrinks& shrinks) -> std::optional<TestCase> {
      auto candidate = shrinks.next();
      if (!candidate) return std::nullopt;
      return TestCase::of<Judged>(handle, T(std::move(*candidate)));
    };
    // std::function needs a copyable target; a move-only sequence is held through a pointer.
    if constexpr (std::is_copy_constructible_v<Shrinks>) {
      return Candidates(
          [produce, shrinks = judge.get().shrink(value)]() mutable { return produce(shrinks); });
    } else {
      auto shrinks = std::make_shared<Shrinks>(judge.get().shrink(value));
      return Candidates([produce, shrinks] { return produce(*shrinks); });
    }
  }
};

}  // namespace detail

/// The property "pred holds for every value of gen", shrinking with shrink and showing a value
/// with print. For seed S and size z it splits S and draws x = gen(first half, z) (the second
/// half is unused). The case of x: verdict pass when pred(x) is true, else fail("Falsified");
/// lines print(x); candidates the cases of the values that shrink(x).next() gives, made alike,
/// each only when asked for. gen, shrink, print and pred are called as const; shrink(x) returns
/// a sequence object with std::optional<U> next(), U convertible to x's type. Every case keeps
/// shrink, print and pred alive, also beyond the property. Cost per case, beyond making x: no
/// count when shrink, print and pred together are trivially copyable and at most three pointers
/// in size (function pointers, captureless lambdas), as each case copies them, else two atomic
/// count changes, as the cases share them; and no allocation when x is nothrow-movable,
/// copyable and fits beside them in TestCase::inlineSize, else one shared allocation holding x.
template <class Gen, class Shrink, class Print, class Pred>
Property forAllShrink(Gen gen, Shrink shrink, Print print, Pred pred) {
  using T = std::decay_t<std::invoke_result_t<const Gen&, Seed, std::int64_t>>;
  using J = detail::Judge<Shrink, Print, Pred>;
  detail::JudgeHandle<J> judge(J{std::move(shrink), std::move(print), std::move(pred)});
  return [gen = std::move(gen), judge = std::move(judge)](Seed s, std::int64_t size) {
    return TestCase::of<detail::Judged<T, J>>(judge, gen(split(s).first, size));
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
