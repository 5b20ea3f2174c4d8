// Tests of the run: reports, progress, sizes and seeds, shrinking, errors and interrupts.
#include "check/Runner.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/Gen.hpp"
#include "check/Guard.hpp"
#include "check/Interrupt.hpp"
#include "check/Report.hpp"
#include "check/Shrink.hpp"
#include "tests/check/Capture.hpp"

namespace Check {
namespace {

using CheckTest::Capture;
using CheckTest::Recording;
using Lines = std::vector<std::string>;
using Parts = TestCase::Parts;

// Serves both as the expected default of the shrink limit and as the edge value that the size
// computation must survive.
constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();
// The line feed at the end matters: it makes the message count as multi-line, so the report lists
// it indented below the header instead of quoting it inside.
const std::string execError = "app/Main:(68,1)-(72,56): Non-exhaustive patterns in function exec\n";

// What the runner asked of the scripted cases.
struct Probe {
  int linesShown = 0;         // lines() calls
  int candidatesStarted = 0;  // candidates() calls
  int candidatesTaken = 0;    // candidates handed out by next()
};

// A scripted case: a verdict, one counterexample line and candidates, made only when asked for.
struct Node {
  // A tree of cases: each candidate is a full case with candidates of its own, so a whole
  // shrinking run can be written as one nested value.
  Verdict verdict;
  std::string line;
  std::vector<Node> candidates;
};

Node passing(std::string line = "passes") {
  return {Verdict::pass(), std::move(line), {}};
}
// The reason equals the one that forAllShrink gives for a predicate that is false, so scripted and
// generated failures read alike in the report.
Node failing(std::string line, std::vector<Node> candidates = {}) {
  return {Verdict::fail("Falsified"), std::move(line), std::move(candidates)};
}

// Turns a node into the three functions of a case. The probe is handed on to every candidate made
// from the node, so its counts cover the whole tree. Without an argument, each call makes a new
// probe that nobody reads.
Parts caseOf(const Node& node, std::shared_ptr<Probe> probe = std::make_shared<Probe>()) {
  // The functions share one copy of the node, which keeps it alive for as long as any of them, or
  // a candidate sequence made by them, exists.
  auto held = std::make_shared<const Node>(node);
  return Parts{
      [held] { return held->verdict; },
      [held, probe] {
        ++probe->linesShown;
        return Lines{held->line};
      },
      [held, probe] {
        ++probe->candidatesStarted;
        // The index belongs to the sequence, not to the case, so asking a case for its candidates
        // again starts from the first one.
        return Candidates([held, probe, i = std::size_t{0}]() mutable -> std::optional<TestCase> {
          // The end is tested before the count is raised, so the call that finds no more
          // candidates does not add to candidatesTaken.
          if (i == held->candidates.size()) return std::nullopt;
          ++probe->candidatesTaken;
          return caseOf(held->candidates[i++], probe);
        });
      },
  };
}

// parent with a single candidate, which child() makes when it is asked for.
Parts withOnlyCandidate(Parts parent, std::function<TestCase()> child) {
  // Only the candidates are replaced; the verdict and the lines of the parent stay. Because child
  // runs inside next(), a chain of such cases can be endless without being built in advance.
  parent.candidates = [child = std::move(child)] {
    return Candidates([child, given = false]() mutable -> std::optional<TestCase> {
      // The exchange returns the old flag and sets it in one step: the first call sees false and
      // goes on to child(), later calls see true and end the sequence.
      if (std::exchange(given, true)) return std::nullopt;
      return child();
    });
  };
  return parent;
}

// The property whose k-th case (k from 1) make gives, at that case's seed and size.
using Maker = std::function<TestCase(std::int64_t k, Seed seed, std::int64_t size)>;
// The counter sits behind a shared pointer, so copies of the property go on with one count. That
// count also carries over from run to run, so a test that relies on case numbers makes a new
// property for each run.
Property numbered(Maker make) {
  return [make = std::move(make), k = std::make_shared<std::int64_t>(0)](Seed s, std::int64_t z) {
    // The increment comes before the call, which is what makes the first case number 1.
    return make(++*k, s, z);
  };
}

// Passes up to case `at`, where it gives `failure`.
Property failsAt(std::int64_t at, TestCase failure) {
  // Cases after `at` would give the failure too, but a run ends at its first failing case and does
  // not ask for them.
  return numbered([at, failure](std::int64_t k, Seed, std::int64_t) {
    return k < at ? caseOf(passing()) : failure;
  });
}

struct Ran {
  Outcome outcome;
  std::string out;
  std::string err;
};

// A console over two recordings: the report's, and the progress's, a terminal or not.
struct Recorded {
  // The progress stream starts block-buffered by default, so a test can tell the line buffering of
  // a run from the mode that must be restored afterwards.
  explicit Recorded(bool terminal = true, Buffering errMode = Buffering::Block)
      : err(terminal),
        outStream(out.sink(), "<out>", Buffering::Block),
        errStream(err.sink(), "<err>", errMode) {}
  Console console() { return Console{outStream, errStream}; }

  // The recordings are declared before the streams because members are built in this order and
  // ended in reverse: each sink exists before its stream is made and until after the stream is
  // gone.
  Recording out;
  Recording err;
  OutStream outStream;
  OutStream errStream;
};

// Runs on a fresh console of recordings.
Ran record(const Settings& settings, const Property& property, bool terminal = true) {
  // The progress goes through unbuffered, so the recording shows the pieces as the run wrote them.
  Recorded on(terminal, Buffering::None);
  Outcome outcome = run(settings, property, on.console());
  // The streams are still alive when the bytes are read, so the recordings hold what the run
  // itself sent on. Report text left waiting in a buffer would be absent here.
  return {std::move(outcome), on.out.bytes(), on.err.bytes()};
}

// The temporary texts that terminal bytes show, in order, checking that each piece erases
// exactly what the one before it showed and leaves the cursor where its text starts.
struct Shown {
  std::vector<std::string> texts;
  bool erasedAtEnd = false;
};
// Reads the bytes as rounds: blank out the old text, then new text, then backspaces over it. After
// "(0 tests)" and 9 backspaces, the next round must start with 9 spaces and 9 backspaces. On a
// mismatch it records a test failure and returns the texts read so far.
Shown shownTexts(std::string_view bytes) {
  Shown shown;
  std::size_t length = 0;
  while (!bytes.empty()) {
    // In the first round length is 0 and this is empty, so the first text needs no erasing before
    // it.
    const std::string erase = std::string(length, ' ') + std::string(length, '\b');
    if (bytes.substr(0, erase.size()) != erase) {
      ADD_FAILURE() << "no erase of " << length << " characters at: " << bytes;
      return shown;
    }
    bytes.remove_prefix(erase.size());
    // Nothing after an erase means that the last text was removed. If the bytes end right after a
    // text instead, the loop ends by its own condition and erasedAtEnd stays false.
    if (bytes.empty()) {
      shown.erasedAtEnd = length > 0;
      break;
    }
    // Without a backspace, find gives npos, and the minimum turns that into the end of the bytes.
    const std::size_t end = std::min(bytes.find('\b'), bytes.size());
    const std::string text(bytes.substr(0, end));
    // The cursor moves by characters, so the length must not be in bytes: a two-byte letter needs
    // one space and one backspace.
    length = characterCount(text);
    if (bytes.substr(end, length) != std::string(length, '\b')) {
      ADD_FAILURE() << "the cursor is not moved back over: " << text;
      return shown;
    }
    shown.texts.push_back(text);
    bytes.remove_prefix(end + length);
  }
  return shown;
}

// The fixed seed makes runs repeatable, which the comparison of two whole reports in the last test
// depends on.
Settings standard() {
  Settings s;
  s.replay = Replay{seedFrom(2024), 0};  // fixed seeds; the sizes start from 0 as without replay
  return s;
}

// A noted interrupt is held outside the runner's objects, so it would end the next run as well.
// Clearing it before and after each test keeps one test's interrupt out of another.
class Runner : public ::testing::Test {
 protected:
  void SetUp() override { clearInterrupt(); }
  void TearDown() override { clearInterrupt(); }
};

// Pins the defaults that other tests build on: 100 required cases set the discard limit of 1000,
// and the maximum size of 100 makes the sizes cycle through 0 to 99.
TEST_F(Runner, StandardSettings) {
  const Settings s;
  EXPECT_FALSE(s.replay.has_value());
  EXPECT_EQ(s.requiredSuccesses, 100);
  EXPECT_EQ(s.discardRatio, 10);
  EXPECT_EQ(s.maxSize, 100);
  EXPECT_TRUE(s.printReport);
  EXPECT_EQ(s.shrinkLimit, maxInt);
}

TEST_F(Runner, ReportsSuccessExactly) {
  // The generic lambda ignores number, seed and size. The last argument makes the progress stream
  // a non-terminal, which is why the error output stays empty.
  const Ran ran = record(Settings{}, numbered([](auto...) { return caseOf(passing()); }), false);
  EXPECT_EQ(ran.out, "+++ OK, passed 100 tests.\n");
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.outcome.result, Result::Success);
  EXPECT_EQ(ran.outcome.passed, 100);
  EXPECT_EQ(ran.outcome.discarded, 0);
}

TEST_F(Runner, CountsEveryCaseInPlaceOnATerminalAndErasesItBeforeTheReport) {
  const Ran ran = record(Settings{}, numbered([](auto...) { return caseOf(passing()); }));
  const Shown shown = shownTexts(ran.err);
  // Each text is shown before its case runs, so it counts the cases passed until then: 100 cases
  // give the texts for 0 to 99, and 100 appears only in the report.
  ASSERT_EQ(shown.texts.size(), 100u);
  EXPECT_EQ(shown.texts[0], "(0 tests)");
  EXPECT_EQ(shown.texts[1], "(1 test)");
  EXPECT_EQ(shown.texts[99], "(99 tests)");
  EXPECT_TRUE(shown.erasedAtEnd);
  // The last text, "(99 tests)", has 10 characters, so the output must end in 10 spaces and 10
  // backspaces.
  EXPECT_EQ(ran.err.substr(ran.err.size() - 20), std::string(10, ' ') + std::string(10, '\b'));
  EXPECT_EQ(ran.out, "+++ OK, passed 100 tests.\n");
}

TEST_F(Runner, CountsDiscardsInTheProgressAndTheReport) {
  const Ran ran = record(standard(), numbered([](std::int64_t k, Seed, std::int64_t) {
                           // Odd cases are discarded and even ones pass, so the hundredth pass is
                           // case 200 and comes with 100 discards. The second text follows the
                           // first discard, the third the first pass.
                           return caseOf(k % 2 == 1 ? Node{Verdict::discard(), "", {}} : passing());
                         }));
  EXPECT_EQ(ran.out, "+++ OK, passed 100 tests; 100 discarded.\n");
  const Shown shown = shownTexts(ran.err);
  ASSERT_GE(shown.texts.size(), 4u);
  EXPECT_EQ(shown.texts[1], "(0 tests; 1 discarded)");
  EXPECT_EQ(shown.texts[2], "(1 test; 1 discarded)");
  EXPECT_EQ(ran.outcome.discarded, 100);
}

TEST_F(Runner, GivesUpAfterTooManyDiscards) {
  const Ran ran = record(standard(), numbered([](std::int64_t k, Seed, std::int64_t) {
                           return caseOf(k <= 5 ? passing() : Node{Verdict::discard(), "", {}});
                         }));
  // The limit is the ratio times the larger of the passed and the required cases.
  EXPECT_EQ(ran.out, "*** Gave up! Passed only 5 tests; 1000 discarded tests.\n");
  // With 5 passed and 100 required the limit is 10 * 100 = 1000, and the run gives up on reaching
  // it, not one discard later.
  EXPECT_EQ(ran.outcome.result, Result::GaveUp);
  EXPECT_EQ(ran.outcome.passed, 5);
  EXPECT_EQ(ran.outcome.discarded, 1000);

  Settings few = standard();
  // The limit follows the settings: 2 * 3 gives up at 6 discards.
  few.requiredSuccesses = 3;
  few.discardRatio = 2;
  const Ran quick = record(few, numbered([](auto...) {
                             return caseOf(Node{Verdict::discard(), "", {}});
                           }));
  EXPECT_EQ(quick.out, "*** Gave up! Passed only 0 tests; 6 discarded tests.\n");
}

TEST_F(Runner, SucceedsAtOnceWhenNoCaseIsRequired) {
  Settings none = standard();
  // The required count is checked before the first case is drawn, so the property is not called at
  // all.
  none.requiredSuccesses = 0;
  int asked = 0;
  const Ran ran = record(none, [&asked](Seed, std::int64_t) {
    ++asked;
    return caseOf(passing());
  });
  EXPECT_EQ(ran.out, "+++ OK, passed 0 tests.\n");
  EXPECT_EQ(asked, 0);
}

TEST_F(Runner, ReportsAFailureAtTheFirstCase) {
  const Ran ran = record(standard(), failsAt(1, caseOf(failing("the counterexample"))));
  EXPECT_EQ(ran.out, "*** Failed! Falsified (after 1 test):\nthe counterexample\n");
  EXPECT_EQ(ran.outcome.result, Result::Failure);
  EXPECT_EQ(ran.outcome.reason, "Falsified");
  EXPECT_EQ(ran.outcome.counterexample, Lines{"the counterexample"});
  // The report counts the failing case, while passed does not: "after 1 test" goes with 0 passed.
  EXPECT_EQ(ran.outcome.passed, 0);
  EXPECT_EQ(ran.outcome.shrinks, 0);
}

// Traces the search: x7 skips one passing candidate and moves to x6, which skips two and moves to
// x5, whose single candidate passes. Once x6 fails, the rest of x7's list is dropped, so "never
// tried" is not taken.
TEST_F(Runner, ShrinksGreedilyToTheLastFailingCandidate) {
  const auto probe = std::make_shared<Probe>();
  const Node seventh =
      failing("x7", {passing(), failing("x6", {passing(), passing(), failing("x5", {passing()})}),
                     failing("never tried")});
  const Ran ran = record(standard(), failsAt(7, caseOf(seventh, probe)));
  EXPECT_EQ(ran.out, "*** Failed! Falsified (after 7 tests and 2 shrinks):\nx5\n");
  EXPECT_EQ(ran.outcome.shrinks, 2);
  EXPECT_EQ(ran.outcome.failedTries, 4);  // all tries that did not fail
  EXPECT_EQ(ran.outcome.passed, 6);
  EXPECT_EQ(ran.outcome.counterexample, Lines{"x5"});
  // Candidates were taken only as far as tried; only the reported case was shown.
  EXPECT_EQ(probe->candidatesStarted, 3);
  // Two candidates are taken from x7, three from x6 and one from x5. Of these six, two fail and
  // become shrinks, and the other four are the failed tries.
  EXPECT_EQ(probe->candidatesTaken, 2 + 3 + 1);
  EXPECT_EQ(probe->linesShown, 1);

  const Ran once = record(standard(), failsAt(7, caseOf(failing("x7", {failing("x6")}))));
  EXPECT_EQ(once.out, "*** Failed! Falsified (after 7 tests and 1 shrink):\nx6\n");
}

TEST_F(Runner, ShowsTheFailureSummaryBeforeEveryCandidate) {
  const Node seventh =
      failing("a", {passing(), passing(), passing(), failing("b", {passing(), passing()})});
  const Ran ran = record(standard(), failsAt(7, caseOf(seventh)));
  const Shown shown = shownTexts(ran.err);
  // The figure after the point starts again with each shrink: 0.3 is followed by 1, then 1.1. A
  // summary also comes before the request that finds the list at its end, so the last text, with
  // 1.2 shrinks, has no candidate after it.
  const std::vector<std::string> expected{
      "(0 tests)",
      "(1 test)",
      "(2 tests)",
      "(3 tests)",
      "(4 tests)",
      "(5 tests)",
      "(6 tests)",
      "*** Failed! Falsified (after 7 tests)...",
      "*** Failed! Falsified (after 7 tests and 0.1 shrinks)...",
      "*** Failed! Falsified (after 7 tests and 0.2 shrinks)...",
      "*** Failed! Falsified (after 7 tests and 0.3 shrinks)...",
      "*** Failed! Falsified (after 7 tests and 1 shrink)...",
      "*** Failed! Falsified (after 7 tests and 1.1 shrinks)...",
      "*** Failed! Falsified (after 7 tests and 1.2 shrinks)...",
  };
  EXPECT_EQ(shown.texts, expected);
  EXPECT_TRUE(shown.erasedAtEnd);
  EXPECT_EQ(ran.out, "*** Failed! Falsified (after 7 tests and 1 shrink):\nb\n");
}

TEST_F(Runner, ShortensALongReasonInTheSummaryOnly) {
  const std::string reason = "this reason is much longer than twenty-six characters";
  const Ran ran =
      record(standard(), failsAt(1, caseOf(Node{Verdict::fail(reason), "case", {passing()}})));
  const Shown shown = shownTexts(ran.err);
  // The three texts are the count before the case, the summary before the passing candidate and
  // the summary after it.
  ASSERT_EQ(shown.texts.size(), 3u);
  EXPECT_EQ(shown.texts[1], "*** Failed! this reason is much l..rs (after 1 test)...");
  EXPECT_EQ(ran.out, "*** Failed! " + reason + " (after 1 test):\ncase\n");
}

TEST_F(Runner, CountsTheShownLengthInCharacters) {
  const Ran ran = record(standard(), failsAt(1, caseOf(Node{Verdict::fail("naïve"), "c", {}})));
  // No candidates follow, so the summary appears once and is then erased. Counting its bytes would
  // write one space and one backspace too many.
  const std::string summary = "*** Failed! naïve (after 1 test)...";  // 35 characters, 36 bytes
  const std::string expected = "(0 tests)" + std::string(9, '\b') +   //
                               std::string(9, ' ') + std::string(9, '\b') + summary +
                               std::string(35, '\b') +  //
                               std::string(35, ' ') + std::string(35, '\b');
  EXPECT_EQ(ran.err, expected);
}

TEST_F(Runner, ReportsAnErrorOfTheCaseWithItsMessage) {
  // Only the verdict raises. The case itself exists, so its line is still shown under the header
  // that carries the error.
  const Parts boom{[]() -> Verdict { throw std::runtime_error("boom"); },
                   [] { return Lines{"third"}; }, [] { return Candidates{}; }};
  const Ran ran = record(standard(), failsAt(3, boom));
  EXPECT_EQ(ran.out, "*** Failed! Exception: 'boom' (after 3 tests):\nthird\n");
  EXPECT_EQ(ran.outcome.reason, "Exception: 'boom'");

  // An error from the property itself leaves no case to show.
  const Ran early = record(standard(), numbered([](std::int64_t k, Seed, std::int64_t) {
                             if (k == 3) throw std::runtime_error("boom");
                             return caseOf(passing());
                           }));
  EXPECT_EQ(early.out, "*** Failed! Exception: 'boom' (after 3 tests):\n");

  // An int is no std::exception and has no message, so a fixed text takes its place. The parts
  // left empty add no counterexample lines and no candidates.
  const Parts odd{[]() -> Verdict { throw 42; }, {}, {}};
  EXPECT_EQ(record(standard(), failsAt(1, odd)).out,
            "*** Failed! Exception: '" + std::string(unknownErrorText) + "' (after 1 test):\n");
}

TEST_F(Runner, ListsTheLinesOfAMultiLineMessage) {
  const Parts machine{[]() -> Verdict { throw std::runtime_error(execError); },
                      [] { return Lines{"ASub (ANum 1) (ANum 2)"}; },
                      {}};
  const Ran ran = record(standard(), failsAt(1, machine));
  EXPECT_EQ(ran.out,
            "*** Failed! (after 1 test):\n"
            "Exception:\n"
            "  app/Main:(68,1)-(72,56): Non-exhaustive patterns in function exec\n"
            "ASub (ANum 1) (ANum 2)\n");
  // The outcome keeps the reason as one string with its line feeds; only the report splits it into
  // lines.
  EXPECT_EQ(ran.outcome.reason, "Exception:\n  " + execError);
}

TEST_F(Runner, MakesAFailingCandidateOfOneThatRaises) {
  const Parts raising{[]() -> Verdict { throw std::runtime_error("bad candidate"); },
                      [] { return Lines{"child"}; },
                      {}};
  // The verdict of the candidate raises, which counts as failing: it becomes the counterexample,
  // adds a shrink, and its error replaces the reason "Falsified" of the root.
  const TestCase root = withOnlyCandidate(caseOf(failing("root")), [raising] { return raising; });
  const Ran ran = record(standard(), failsAt(1, root));
  EXPECT_EQ(ran.out,
            "*** Failed! Exception: 'bad candidate' (after 1 test and 1 shrink):\nchild\n");
}

TEST_F(Runner, StopsShrinkingWhenTheCandidatesCannotBeMade) {
  Parts root = caseOf(failing("root"));
  // The error replaces the reason of the failure, while the root stays the counterexample since
  // nothing smaller was found.
  root.candidates = []() -> Candidates { throw std::runtime_error("no list"); };
  EXPECT_EQ(
      record(standard(), failsAt(1, root)).out,
      "*** Failed! Exception while generating shrink-list: 'no list' (after 1 test):\nroot\n");

  // The counts stay as they were when the next candidate fails to come.
  Parts child = caseOf(failing("child"));
  // Here the list itself is made without trouble and the error comes from next(), so both ways of
  // failing lead to the same kind of reason.
  child.candidates = [] {
    return Candidates([]() -> std::optional<TestCase> { throw std::runtime_error("stuck"); });
  };
  // The child fails first and counts as the one shrink. Its own sequence then raises, which must
  // neither add a shrink nor bring the parent back as the counterexample.
  const TestCase parent = withOnlyCandidate(caseOf(failing("parent")), [child] { return child; });
  const Ran ran = record(standard(), failsAt(2, parent));
  EXPECT_EQ(ran.out,
            "*** Failed! Exception while generating shrink-list: 'stuck' (after 2 tests and 1 "
            "shrink):\nchild\n");
  EXPECT_EQ(ran.outcome.shrinks, 1);
}

TEST_F(Runner, StopsShrinkingWhenTheSummaryCannotBeShown) {
  const auto probe = std::make_shared<Probe>();
  Recorded on;
  // The terminal fails once, on the first summary; erasing it afterwards works again.
  on.err.failWhen([&on](std::string_view bytes) {
    return bytes.find("*** Failed!") != std::string_view::npos && on.err.failures() == 0 ? EIO : 0;
  });
  const Outcome outcome =
      run(standard(), failsAt(1, caseOf(failing("root", {failing("child")}), probe)), on.console());
  EXPECT_EQ(on.out.bytes(),
            "*** Failed! Exception while printing status message: '<err>: Input/output error' "
            "(after 1 test):\nroot\n");
  // The summary is written before the candidates are asked for, so the error stops the search
  // before the case makes any.
  EXPECT_EQ(probe->candidatesStarted, 0);
  EXPECT_EQ(outcome.shrinks, 0);
}

TEST_F(Runner, ReplacesALineThatCannotBeShownByTheError) {
  Parts unshowable = caseOf(failing("never"));
  // The failure itself stands: verdict and counts are reported as usual, and only the line of the
  // case gives way to the error.
  unshowable.lines = []() -> Lines { throw std::runtime_error("no show"); };
  const Ran ran = record(standard(), failsAt(1, unshowable));
  EXPECT_EQ(ran.out,
            "*** Failed! Falsified (after 1 test):\n"
            "Exception thrown while showing test case: 'no show'\n");
  EXPECT_EQ(ran.outcome.counterexample,
            Lines{"Exception thrown while showing test case: 'no show'"});

  // The error is kept as one entry that already ends in a line feed. The report adds its own line
  // feed to each entry, hence the empty line at the end.
  unshowable.lines = []() -> Lines { throw std::runtime_error("two\nlines\n"); };
  EXPECT_EQ(record(standard(), failsAt(1, unshowable)).out,
            "*** Failed! Falsified (after 1 test):\n"
            "Exception thrown while showing test case:\n  two\n  lines\n\n");
}

TEST_F(Runner, ReportsAFailedWriteOfTheCounterexampleAfterIt) {
  Parts three = caseOf(failing(""));
  three.lines = [] { return Lines{"one", "two", "three"}; };
  // Each call builds a new console, so the rules do not affect each other. The result is checked
  // here as well: a counterexample line that cannot be written leaves the run a failure and does
  // not raise.
  const auto runWith = [&three](const Recording::Rule& rule) {
    Recorded on(false);
    on.out.failWhen(rule);
    EXPECT_EQ(run(standard(), failsAt(1, three), on.console()).result, Result::Failure);
    return on.out.bytes();
  };
  // The second line is refused, so the third is skipped and the error is announced after what was
  // already written.
  EXPECT_EQ(runWith([](std::string_view bytes) { return bytes == "two\n" ? ENOSPC : 0; }),
            "*** Failed! Falsified (after 1 test):\n"
            "one\n"
            "*** Exception running callback: \n"
            "<out>: No space left on device\n");
  // A failure of the error's own line is ignored.
  EXPECT_EQ(runWith([](std::string_view bytes) {
              return bytes == "two\n" || bytes.starts_with("<out>") ? ENOSPC : 0;
            }),
            "*** Failed! Falsified (after 1 test):\n"
            "one\n"
            "*** Exception running callback: \n");
  // A failure of the line that announces it is not: it ends the run like any failed write.
  Recorded on(false);
  on.out.failWhen(
      [](std::string_view bytes) { return bytes.starts_with("*** Failed!") ? 0 : ENOSPC; });
  // The header passes, then both the first line of the counterexample and the announcement of its
  // error are refused. The second refusal leaves run() as a WriteError.
  EXPECT_THROW(run(standard(), failsAt(1, three), on.console()), WriteError);
}

TEST_F(Runner, PassesOnAFailedWriteOfTheReportOrTheProgress) {
  Recorded on;
  on.out.failWhen([](std::string_view) { return ENOSPC; });
  const Property passes = numbered([](auto...) { return caseOf(passing()); });
  // The exception is caught by hand so that its text can be checked: the name of the stream, then
  // the error of the system.
  try {
    run(standard(), passes, on.console());
    ADD_FAILURE() << "the run ended normally";
  } catch (const WriteError& e) {
    EXPECT_STREQ(e.what(), "<out>: No space left on device");
  }
  // The buffering mode must come back even when the run ends by an exception.
  EXPECT_EQ(on.errStream.buffering(), Buffering::Block);

  on.err.failWhen([](std::string_view) { return EIO; });
  int asked = 0;
  EXPECT_THROW(run(
                   standard(),
                   [&asked](Seed, std::int64_t) {
                     ++asked;
                     return caseOf(passing());
                   },
                   on.console()),
               WriteError);
  // The first progress text is written before the first case is asked for, so its failed write
  // keeps the property from being called.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(on.errStream.buffering(), Buffering::Block);
}

TEST_F(Runner, HoldsTheProgressStreamLineBufferedForTheRunOnly) {
  Recorded on;
  std::vector<Buffering> during;
  run(standard(), numbered([&](std::int64_t k, Seed, std::int64_t) {
        // The mode is sampled inside the property, while the run is under way. The third case
        // fails, so there are three samples.
        during.push_back(on.errStream.buffering());
        return caseOf(k < 3 ? passing() : failing("f"));
      }),
      on.console());
  EXPECT_EQ(during, std::vector<Buffering>(3, Buffering::Line));
  EXPECT_EQ(on.errStream.buffering(), Buffering::Block);
}

TEST_F(Runner, EndsAtTheUsersInterruptWithoutAReport) {
  Recorded on;
  int asked = 0;
  const Property property = numbered([&asked](std::int64_t k, Seed, std::int64_t) {
    ++asked;
    if (k == 3) noteInterrupt();  // as the SIGINT handler would, while the case runs
    return caseOf(passing());
  });
  EXPECT_THROW(run(standard(), property, on.console()), UserInterrupt);
  // The interrupt is noticed only after the third case has returned, and its passing verdict no
  // longer matters: no fourth case and no fourth text follow.
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(on.out.bytes(), "");
  const Shown shown = shownTexts(on.err.bytes());
  EXPECT_EQ(shown.texts, (std::vector<std::string>{"(0 tests)", "(1 test)", "(2 tests)"}));
  EXPECT_FALSE(shown.erasedAtEnd);  // the progress text is left as it stands
  EXPECT_EQ(on.errStream.buffering(), Buffering::Block);
}

// The writes that reach the report stream in a run, each on its own.
Lines writesOfTheReport(const Settings& settings, const Property& property) {
  Recorded on(false);
  Lines writes;
  // The rule serves as a listener here: it copies the bytes of each write and returns 0, so that
  // no write fails. The non-terminal console keeps the progress out of the way.
  on.out.failWhen([&writes](std::string_view bytes) {
    writes.emplace_back(bytes);
    return 0;
  });
  run(settings, property, on.console());
  return writes;
}

TEST_F(Runner, WritesEachLineOfTheReportInOneWrite) {
  Settings few = standard();
  few.requiredSuccesses = 3;
  // A ratio of 1 with 3 required cases gives up after 3 discards.
  few.discardRatio = 1;
  EXPECT_EQ(writesOfTheReport(few, numbered([](auto...) { return caseOf(passing()); })),
            Lines{"+++ OK, passed 3 tests.\n"});
  EXPECT_EQ(writesOfTheReport(few, numbered([](auto...) {
                                return caseOf(Node{Verdict::discard(), "", {}});
                              })),
            Lines{"*** Gave up! Passed only 0 tests; 3 discarded tests.\n"});
  const TestCase machine = Parts{[]() -> Verdict { throw std::runtime_error(execError); },
                                 [] {
                                   return Lines{"one", "two"};
                                 },
                                 {}};
  // Each line goes out together with its line feed, also for a reason that is listed over several
  // lines, so an interrupt between two writes cannot leave half a line.
  EXPECT_EQ(writesOfTheReport(standard(), failsAt(2, machine)),
            (Lines{"*** Failed! (after 2 tests):\n", "Exception:\n",
                   "  app/Main:(68,1)-(72,56): Non-exhaustive patterns in function exec\n", "one\n",
                   "two\n"}));
}

TEST_F(Runner, LeavesOnlyWholeLinesWhenTheUserInterruptsTheReport) {
  // The user interrupts as soon as the first piece of the report is out.
  const auto interruptedAfterTheFirstWrite = [] {
    // Held by pointer, so that the recordings stay where they were when the streams took their
    // sinks.
    auto on = std::make_unique<Recorded>(false);
    on->out.failWhen([](std::string_view) {
      noteInterrupt();
      return 0;
    });
    return on;
  };
  Settings few = standard();
  few.requiredSuccesses = 3;
  const auto success = interruptedAfterTheFirstWrite();
  // The success report is a single write. The interrupt noted during it comes too late to end the
  // run, which returns normally.
  run(few, numbered([](auto...) { return caseOf(passing()); }), success->console());
  EXPECT_EQ(success->out.bytes(), "+++ OK, passed 3 tests.\n");

  // The interrupt noted above is still set and would end the next run before its report.
  clearInterrupt();
  const auto failure = interruptedAfterTheFirstWrite();
  // The failure report has more lines to write, so the interrupt is found after the header and the
  // counterexample "x" stays out.
  EXPECT_THROW(run(standard(), failsAt(1, caseOf(failing("x"))), failure->console()),
               UserInterrupt);
  EXPECT_EQ(failure->out.bytes(), "*** Failed! Falsified (after 1 test):\n");
}

TEST_F(Runner, LetsTheUsersInterruptThroughEveryGuard) {
  // The runner turns other errors of these functions into reasons or lines of the report. An
  // interrupt must not be taken for one of them, so each place that catches errors is tried with
  // it.
  const auto interrupts = []() -> Verdict { throw UserInterrupt{}; };
  // While a case is decided.
  EXPECT_THROW(record(standard(), failsAt(2, Parts{interrupts, {}, {}})), UserInterrupt);
  // While a candidate is decided.
  Parts root = caseOf(failing("root"));
  // The sequence yields a candidate without trouble, and the interrupt comes only when its verdict
  // is asked for.
  root.candidates = [interrupts] {
    return Candidates([interrupts]() -> std::optional<TestCase> {
      return Parts{interrupts, {}, {}};
    });
  };
  EXPECT_THROW(record(standard(), failsAt(1, root)), UserInterrupt);
  // While the candidates are made, and while the counterexample is shown.
  root.candidates = []() -> Candidates { throw UserInterrupt{}; };
  EXPECT_THROW(record(standard(), failsAt(1, root)), UserInterrupt);
  Parts unshowable = caseOf(failing("x"));
  unshowable.lines = []() -> Lines { throw UserInterrupt{}; };
  EXPECT_THROW(record(standard(), failsAt(1, unshowable)), UserInterrupt);
}

TEST_F(Runner, LooksForTheUsersInterruptBeforeEveryCandidate) {
  const auto probe = std::make_shared<Probe>();
  Parts noting = caseOf(passing());
  // The verdict notes the interrupt instead of throwing it, so only a check between candidates can
  // find it. The sequence below has no end, and without that check the search would go on taking
  // candidates.
  noting.verdict = [] {
    noteInterrupt();
    return Verdict::pass();
  };
  Parts root = caseOf(failing("root"));
  root.candidates = [noting, probe] {
    return Candidates([noting, probe]() -> std::optional<TestCase> {
      ++probe->candidatesTaken;
      return noting;
    });
  };
  // Without a terminal no summary is shown, so the check must not depend on writing one.
  EXPECT_THROW(record(standard(), failsAt(1, root), false), UserInterrupt);
  EXPECT_EQ(probe->candidatesTaken, 1);
}

TEST_F(Runner, StopsAtTheShrinkLimit) {
  // An endless chain of failing candidates, each made only when reached.
  std::function<TestCase(int)> chain = [&chain](int depth) {
    return withOnlyCandidate(caseOf(failing("step " + std::to_string(depth))),
                             [&chain, depth] { return chain(depth + 1); });
  };
  Settings limited = standard();
  limited.shrinkLimit = 2;
  const Ran ran = record(limited, failsAt(1, chain(0)));
  EXPECT_EQ(ran.out, "*** Failed! Falsified (after 1 test and 2 shrinks):\nstep 2\n");

  // Failed tries count toward the limit too.
  const auto probe = std::make_shared<Probe>();
  limited.shrinkLimit = 3;
  const Ran tries = record(
      limited,
      failsAt(1, caseOf(failing("root", {passing(), passing(), passing(), failing("no")}), probe)));
  EXPECT_EQ(tries.out, "*** Failed! Falsified (after 1 test):\nroot\n");
  // The three passing candidates use up the limit, so the failing fourth is not taken and the root
  // remains the counterexample.
  EXPECT_EQ(probe->candidatesTaken, 3);
  EXPECT_EQ(tries.outcome.failedTries, 3);

  // At a limit of 0 neither a summary nor a candidate comes.
  const auto none = std::make_shared<Probe>();
  limited.shrinkLimit = 0;
  const Ran zero = record(limited, failsAt(1, caseOf(failing("root", {failing("no")}), none)));
  EXPECT_EQ(shownTexts(zero.err).texts, std::vector<std::string>{"(0 tests)"});
  EXPECT_EQ(none->candidatesStarted, 0);
}

TEST_F(Runner, WritesNothingWithReportPrintingOff) {
  Settings quiet = standard();
  quiet.printReport = false;
  Recorded on;
  // Shrinking and counting go on without output: the fourth case fails after 3 passes, and its
  // second candidate becomes the one shrink.
  const Outcome outcome =
      run(quiet, failsAt(4, caseOf(failing("big", {passing(), failing("small")}))), on.console());
  EXPECT_EQ(on.out.bytes(), "");
  EXPECT_EQ(on.err.bytes(), "");
  EXPECT_EQ(on.errStream.buffering(), Buffering::Block);
  EXPECT_EQ(outcome.result, Result::Failure);
  EXPECT_EQ(outcome.passed, 3);
  EXPECT_EQ(outcome.shrinks, 1);
  EXPECT_EQ(outcome.counterexample, Lines{"small"});

  // The overload on the standard streams, which stay untouched here.
  EXPECT_EQ(run(quiet, numbered([](auto...) { return caseOf(passing()); })).result,
            Result::Success);
}

// The sizes the property was run at, case after case.
std::vector<std::int64_t> sizesOf(const Settings& settings,
                                  const std::function<Verdict(std::int64_t k)>& verdict) {
  // The verdict function receives the number of the case, which lets a test arrange passes and
  // discards while the sizes are noted in the order of the calls.
  std::vector<std::int64_t> sizes;
  Settings quiet = settings;
  quiet.printReport = false;
  run(quiet, numbered([&](std::int64_t k, Seed, std::int64_t size) {
        sizes.push_back(size);
        // The verdict is worked out when the case is made and then only handed back, so it is
        // computed once for each case.
        return Parts{[v = verdict(k)] { return v; }, {}, {}};
      }));
  return sizes;
}

TEST_F(Runner, CyclesTheSizesThroughTheMaximum) {
  Settings s = standard();
  // A multiple of 100 leaves no short cycle at the end, so each size is simply the number of
  // earlier cases mod 100.
  s.requiredSuccesses = 10000;
  const std::vector<std::int64_t> sizes = sizesOf(s, [](std::int64_t) { return Verdict::pass(); });
  ASSERT_EQ(sizes.size(), 10000u);
  EXPECT_EQ(sizes[0], 0);
  EXPECT_EQ(sizes[99], 99);
  EXPECT_EQ(sizes[100], 0);
  EXPECT_EQ(sizes[9999], 99);
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    ASSERT_EQ(sizes[k], static_cast<std::int64_t>(k % 100)) << "case " << k + 1;
  }
}

TEST_F(Runner, StretchesTheLastShortCycleOverTheWholeRange) {
  Settings s = standard();
  s.requiredSuccesses = 150;  // 150 mod 100 = 50: the second cycle has only 50 cases
  const std::vector<std::int64_t> sizes = sizesOf(s, [](std::int64_t) { return Verdict::pass(); });
  ASSERT_EQ(sizes.size(), 150u);
  for (std::size_t k = 0; k < 100; ++k) EXPECT_EQ(sizes[k], static_cast<std::int64_t>(k));
  // In the short cycle the position is scaled by 100 / 50: position 7 gets size 14, and the last
  // one, 49, gets 98. Without this, the sizes of these cases would stop at 49.
  for (std::size_t j = 0; j < 50; ++j) EXPECT_EQ(sizes[100 + j], static_cast<std::int64_t>(2 * j));
}

TEST_F(Runner, GrowsTheSizeWithRecentDiscards) {
  // Each ten discards in a row add 1 to the size. Case 11 is the first with ten behind it and runs
  // at size 1, case 21 at size 2. Case 26 still has 25 behind it and passes, so case 27 gets size
  // 1 from that one pass.
  const std::vector<std::int64_t> sizes = sizesOf(
      standard(), [](std::int64_t k) { return k <= 25 ? Verdict::discard() : Verdict::pass(); });
  std::vector<std::int64_t> expected(10, 0);
  expected.insert(expected.end(), 10, 1);
  expected.insert(expected.end(), 6, 2);  // 20 to 25 recent discards
  expected.push_back(1);                  // a pass resets them
  ASSERT_GE(sizes.size(), expected.size());
  EXPECT_EQ(std::vector<std::int64_t>(sizes.begin(), sizes.begin() + 27), expected);
}

TEST(CaseSize, StaysInRangeWithoutOverflow) {
  EXPECT_EQ(caseSize(5, 0, 0, 100), 0);  // no division by a maximum of zero
  EXPECT_EQ(caseSize(5, 0, -3, 100), 0);
  EXPECT_EQ(caseSize(-5, 0, 100, 100), 0);  // a negative count cannot make a negative size
  // The sum is 5 mod 1 = 0 plus 30 / 10 = 3, held down to the maximum of 1.
  EXPECT_EQ(caseSize(5, 30, 1, 100), 1);
  EXPECT_EQ(caseSize(99, 0, 100, 100), 99);
  // 150 mod 100 leaves 50 cases in the last cycle, and position 20 of them becomes 20 * 100 / 50 =
  // 40.
  EXPECT_EQ(caseSize(120, 0, 100, 150), 40);
  EXPECT_EQ(caseSize(150, 0, 100, 150), 50);  // past the required count: the plain cycle
  // Position and discard part together pass the 64-bit range, so the cap must work without the sum
  // overflowing first.
  EXPECT_EQ(caseSize(maxInt - 1, maxInt, maxInt, maxInt), maxInt);
  EXPECT_EQ(caseSize(maxInt - 1, maxInt, maxInt, 7), maxInt);
  // The stretched cycle, whose product (n mod m) * m exceeds 64 bits.
  const std::int64_t m = std::int64_t{1} << 62;
  // The last cycle has m / 2 cases and this is its position m / 2 - 1. Scaled by m / (m / 2) = 2,
  // that gives m - 2, though the product taken before the division needs far more than 64 bits.
  EXPECT_EQ(caseSize(m + m / 2 - 1, 0, m, m + m / 2), m - 2);
}

TEST_F(Runner, HandsEachCaseTheFirstHalfOfTheCurrentSeed) {
  Settings s;
  s.replay = Replay{seedFrom(3), 42};
  s.requiredSuccesses = 3;
  s.printReport = false;
  std::vector<Seed> seeds;
  std::vector<std::int64_t> sizes;
  run(s, numbered([&](std::int64_t k, Seed seed, std::int64_t size) {
        seeds.push_back(seed);
        sizes.push_back(size);
        return caseOf(k == 2 ? Node{Verdict::discard(), "", {}} : passing());
      }));
  // Follows the run by hand: each step splits the current seed, gives the first half to the case
  // and keeps the second for the next step.
  const auto [first, rest] = split(seedFrom(3));
  const auto [second, rest2] = split(rest);
  const auto [third, rest3] = split(rest2);  // a declined case moves on to the next seed too
  EXPECT_EQ(seeds, (std::vector<Seed>{first, second, third, split(rest3).first}));
  // The replay size comes first; then, with 3 required, the sizes spread over 0 .. 99.
  EXPECT_EQ(sizes, (std::vector<std::int64_t>{42, 33, 33, 66}));
}

TEST_F(Runner, StartsFromANewSplitOfTheProcessWideGenerator) {
  // No replay is set, so each run picks its own starting seed. Two runs in one process must not
  // draw the same cases.
  Settings s;
  s.requiredSuccesses = 1;
  s.printReport = false;
  std::vector<Seed> seeds;
  const Property property = [&seeds](Seed seed, std::int64_t) {
    seeds.push_back(seed);
    return caseOf(passing());
  };
  run(s, property);
  run(s, property);
  ASSERT_EQ(seeds.size(), 2u);
  EXPECT_NE(seeds[0], seeds[1]);
}

// Runs on real descriptors: the report on a pipe, the progress on a pipe or a pseudo-terminal.
Ran runOnDescriptors(const Property& property, Capture::Kind progress) {
  Capture out(Capture::Kind::Pipe);
  Capture err(progress);
  // The outcome is declared outside the block because it is needed after the streams are gone. The
  // streams end with the block, so neither can still write to a descriptor when its bytes are
  // collected.
  std::optional<Outcome> outcome;
  {
    OutStream outStream(out.fd(), "<out>", Buffering::Block);
    OutStream errStream(err.fd(), "<err>", Buffering::None);
    outcome = run(standard(), property, Console{outStream, errStream});
  }
  std::string report = out.finish();
  return {std::move(*outcome), std::move(report), err.finish()};
}

TEST_F(Runner, WritesExactlyThisToATerminal) {
  const Ran ran = runOnDescriptors(
      failsAt(2, caseOf(failing("big", {passing(), failing("shrunk")}))), Capture::Kind::Terminal);
  // One run of backspaces for each text shown, named by its length: 8 and 9 for the counts, 40, 56
  // and 53 for the summaries. Adding " and 0.1 shrinks" to 40 characters makes 56, and " and 1
  // shrink" makes 53.
  const std::string b8(8, '\b');
  const std::string b9(9, '\b');
  const std::string b40(40, '\b');
  const std::string b56(56, '\b');
  const std::string b53(53, '\b');
  EXPECT_EQ(ran.err,
            "(0 tests)" + b9 +                                //
                std::string(9, ' ') + b9 + "(1 test)" + b8 +  //
                std::string(8, ' ') + b8 + "*** Failed! Falsified (after 2 tests)..." + b40 +
                std::string(40, ' ') + b40 +
                "*** Failed! Falsified (after 2 tests and 0.1 shrinks)..." + b56 +
                std::string(56, ' ') + b56 +
                "*** Failed! Falsified (after 2 tests and 1 shrink)..." + b53 +  //
                std::string(53, ' ') + b53);
  EXPECT_EQ(ran.out, "*** Failed! Falsified (after 2 tests and 1 shrink):\nshrunk\n");
}

TEST_F(Runner, WritesNothingToAProgressStreamThatIsNoTerminal) {
  const Ran ran = runOnDescriptors(
      failsAt(5, caseOf(failing("big", {passing(), failing("shrunk")}))), Capture::Kind::Pipe);
  // The same kind of failure with shrinking leaves no byte on a pipe, neither a text nor an erase,
  // while the report is complete.
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out, "*** Failed! Falsified (after 5 tests and 1 shrink):\nshrunk\n");
}

// forAllShrink over the integer generator and shrinker: "every x is below 10".
std::vector<std::string> printInt(std::int64_t x) {
  return {std::to_string(x)};
}
bool belowTen(std::int64_t x) {
  return x < 10;
}
// A constructor cannot be passed as a function, so this wraps it for forAllShrink.
IntShrinks shrinkInt(std::int64_t x) {
  return IntShrinks(x);
}

TEST_F(Runner, ForAllShrinkDrawsFromTheFirstHalfOfTheSeed) {
  const Property property = forAllShrink(arbitraryInt, shrinkInt, printInt, belowTen);
  // Fifty seeds at size 60 compare each case with a value drawn directly. The expected verdict is
  // computed from that value, so the test holds on both sides of 10.
  for (std::uint64_t i = 0; i < 50; ++i) {
    const Seed s = seedFrom(i);
    const TestCase c = property(s, 60);
    const std::int64_t x = arbitraryInt(split(s).first, 60);
    EXPECT_EQ(c.lines(), printInt(x));
    EXPECT_EQ(c.verdict().kind, x < 10 ? Verdict::Kind::Pass : Verdict::Kind::Fail);
  }
}

TEST_F(Runner, ForAllShrinkMakesTheShrinkerCandidatesIntoCases) {
  // A generator that ignores seed and size fixes the value at 10, the smallest one that fails, so
  // each of its candidates must pass.
  const auto ten = [](Seed, std::int64_t) { return std::int64_t{10}; };
  const TestCase c = forAllShrink(ten, shrinkInt, printInt, belowTen)(seedFrom(1), 0);
  EXPECT_EQ(c.verdict().kind, Verdict::Kind::Fail);
  EXPECT_EQ(c.verdict().reason, "Falsified");
  Candidates candidates = c.candidates();
  Lines shown;
  while (std::optional<TestCase> next = candidates.next()) {
    EXPECT_EQ(next->verdict().kind, Verdict::Kind::Pass);
    shown.push_back(next->lines().front());
  }
  // The candidates come nearer to 10 step by step, at distances of 10, 5, 2 and 1, and keep the
  // order of the shrinker.
  EXPECT_EQ(shown, (Lines{"0", "5", "8", "9"}));
}

TEST_F(Runner, ForAllShrinkRaisesEachErrorFromThePartThatMeetsIt) {
  const auto shrink = [](std::int64_t) -> IntShrinks { throw std::runtime_error("shrink"); };
  const auto print = [](std::int64_t) -> Lines { throw std::runtime_error("print"); };
  const auto pred = [](std::int64_t) -> bool { throw std::runtime_error("pred"); };
  // Making the case computes none of its parts.
  const TestCase c = forAllShrink(arbitraryInt, shrink, print, pred)(seedFrom(1), 5);
  // guard gives the message of the error it caught, or nothing when the part ended normally, so a
  // part that fails to raise shows as "no error".
  const auto errorOf = [](const auto& part) { return guard(part).value_or("no error"); };
  EXPECT_EQ(errorOf([&] { (void)c.verdict(); }), "pred");
  EXPECT_EQ(errorOf([&] { (void)c.lines(); }), "print");
  EXPECT_EQ(errorOf([&] { (void)c.candidates(); }), "shrink");
}

// Values standing for an integer that own memory, so that a value lost, ended twice or read
// after its end shows under the sanitizers: one that a case holds inside itself, one too big
// for that, one whose move may raise, and one that cannot be copied. Moving the first leaves
// the source holding its memory too, so that a source not ended shows as well.
struct Small {
  // The declared move constructor deletes the implicit assignments, so such a value can be built
  // but not assigned. Assigning one case to another must therefore work without assigning the
  // values inside.
  explicit Small(std::int64_t v) : x(std::make_shared<const std::int64_t>(v)) {}
  Small(const Small&) = default;
  Small(Small&& other) noexcept : x(other.x) {}
  std::int64_t get() const { return *x; }
  std::shared_ptr<const std::int64_t> x;
};
struct Big : Small {
  using Small::Small;
  // Adds 64 bytes to the shared pointer, which makes this the value too big to be held in place.
  std::array<std::int64_t, 8> more{};
};
struct RaisingMove : Small {
  using Small::Small;
  // A declared move constructor deletes the implicit copy constructor, so copying has to be
  // brought back here.
  RaisingMove(const RaisingMove&) = default;
  // It only copies the shared pointer and raises nothing; what counts is its declaration, by which
  // code can choose another way to hold the value.
  RaisingMove(RaisingMove&& other) noexcept(false) : Small(other) {}
};
// The checks copy cases over this type too, so a copy of a case cannot depend on copying its
// value.
struct MoveOnly {
  explicit MoveOnly(std::int64_t v) : x(std::make_unique<const std::int64_t>(v)) {}
  std::int64_t get() const { return *x; }
  std::unique_ptr<const std::int64_t> x;
};

template <class V>
class CaseOf : public ::testing::Test {};
using Held = ::testing::Types<Small, Big, RaisingMove, MoveOnly>;
TYPED_TEST_SUITE(CaseOf, Held);

// The cases of "every x is below 10" over values of V drawn as the size, shown by show: each
// keeps its value and its judge through copies, moves and assignments, and beyond the property.
template <class V, class Show>
void expectCasesKeepTheirValue(const Show& show) {
  // The value is drawn as the size, so calling the property at size 10 gives a failing case and at
  // size 3 a passing one.
  const auto gen = [](Seed, std::int64_t size) { return V(size); };
  const auto shrink = [](const V& v) { return IntShrinks(v.get()); };
  const auto below = [](const V& v) { return v.get() < 10; };
  const auto shown = [&show](std::int64_t x) { return show(V(x)); };
  // Held in an optional so that the property can be ended while its cases are still in use.
  std::optional<Property> property = forAllShrink(gen, shrink, show, below);
  std::optional<TestCase> ten = (*property)(seedFrom(1), 10);
  TestCase copied = *ten;
  TestCase three = (*property)(seedFrom(1), 3);
  TestCase assigned = three;
  // Overwrites the case of 3 with the one of 10; a verdict of Pass further down would show that
  // the old value had stayed.
  assigned = copied;
  const TestCase& alias = assigned;
  // Assigns the case to itself through another name. Ending the old value before reading the new
  // one would destroy both here.
  assigned = alias;
  TestCase moved = std::move(*ten);
  three = std::move(moved);
  // A case that was moved from can be assigned again and must then be as good as any other.
  moved = copied;
  ten.reset();
  property.reset();
  // By now all four should hold 10, reached by copy, assignment, move assignment and reuse after a
  // move, with their first source and the property gone.
  for (const TestCase* c : {&copied, &assigned, &three, &moved}) {
    EXPECT_EQ(c->verdict().kind, Verdict::Kind::Fail);
    EXPECT_EQ(c->lines(), shown(10));
  }
  // Candidates outlive the case they come from, and each is a case of its own.
  Candidates candidates = std::optional<TestCase>(copied)->candidates();
  Lines lines;
  while (std::optional<TestCase> next = candidates.next()) {
    // The copy is read only after the original has been ended, so it must hold or share its value
    // on its own.
    const TestCase candidate = *next;
    next.reset();
    EXPECT_EQ(candidate.verdict().kind, Verdict::Kind::Pass);
    lines.push_back(candidate.lines().front());
  }
  // The expected lines go through the same show function, so this holds for both judges passed in
  // below.
  EXPECT_EQ(lines, (Lines{shown(0)[0], shown(5)[0], shown(8)[0], shown(9)[0]}));
}

TYPED_TEST(CaseOf, KeepsItsValueAndJudgeThroughCopiesMovesAndTheEndOfItsProperty) {
  // A judge without state, which the cases copy, and one that owns memory, which they share.
  expectCasesKeepTheirValue<TypeParam>(
      [](const TypeParam& v) { return Lines{std::to_string(v.get())}; });
  expectCasesKeepTheirValue<TypeParam>(
      [unit = std::string(" units, in a text too long to be held in place")](const TypeParam& v) {
        return Lines{std::to_string(v.get()) + unit};
      });
}

// A shrink sequence that cannot be copied.
struct MoveOnlyShrinks {
  // The pointer makes the sequence movable only, so forAllShrink has to move it into the
  // candidates. Otherwise it yields the same values as IntShrinks.
  std::unique_ptr<IntShrinks> inner;
  std::optional<std::int64_t> next() { return inner->next(); }
};

TEST_F(Runner, ForAllShrinkFindsTheSmallestCounterexample) {
  const Ran ran = record(standard(), forAllShrink(arbitraryInt, shrinkInt, printInt, belowTen));
  EXPECT_EQ(ran.outcome.result, Result::Failure);
  // Whatever value fails first, the search should end at 10, as its candidates 0, 5, 8 and 9 all
  // pass.
  EXPECT_EQ(ran.outcome.counterexample, Lines{"10"});
  // How many tests and shrinks it takes depends on the drawn values, so only the text around the
  // counts is compared.
  EXPECT_TRUE(ran.out.starts_with("*** Failed! Falsified (after ")) << ran.out;
  EXPECT_TRUE(ran.out.ends_with("):\n10\n")) << ran.out;

  const auto moveOnly = [](std::int64_t x) {
    return MoveOnlyShrinks{std::make_unique<IntShrinks>(x)};
  };
  const Ran again = record(standard(), forAllShrink(arbitraryInt, moveOnly, printInt, belowTen));
  EXPECT_EQ(again.out, ran.out);  // the same seeds, the same run
}

}  // namespace
}  // namespace Check
