// The run: the main loop over cases, the greedy shrinking of a failure, and the report.
#include "check/Runner.hpp"

#include <algorithm>
#include <string_view>

#include "check/Guard.hpp"
#include "check/Interrupt.hpp"
#include "check/Report.hpp"

namespace Check {

namespace {

// A hand-made case: its parts as given, an empty lines or candidates part giving none.
struct Scripted {
  TestCase::Parts parts;

  Verdict verdict() const { return parts.verdict(); }
  std::vector<std::string> lines() const {
    return parts.lines ? parts.lines() : std::vector<std::string>{};
  }
  Candidates candidates() const { return parts.candidates ? parts.candidates() : Candidates{}; }
};

}  // namespace

TestCase::TestCase(Parts parts) : TestCase(of<Scripted>(std::move(parts))) {}

std::optional<TestCase> Candidates::next() {
  if (!produce_) return std::nullopt;
  return produce_();
}

namespace {

// Products and sums of two Ints fit, so the size and give-up arithmetic cannot overflow.
__extension__ typedef __int128 Wide;

// The progress text on a terminal and the report lines, written as the run's report asks.
class Display {
 public:
  Display(Console console, bool printing)
      : console_(console), printing_(printing), terminal_(printing && console.err.isTerminal()) {}

  // Puts text over the temporary text now shown, in one piece, leaving the cursor where it
  // starts. make is called only when the text will be shown.
  template <class Make>
  void temporary(Make make) {
    if (!terminal_) return;
    const std::string text = make();
    const std::size_t length = characterCount(text);
    std::string piece;
    piece.reserve(2 * shown_ + text.size() + length);
    piece.append(shown_, ' ').append(shown_, '\b').append(text).append(length, '\b');
    write(piece);
    shown_ = length;
  }

  // Writes text and a line feed to the report stream, after erasing the temporary text. The
  // line goes out in one write, so an interrupt cannot leave part of it.
  void line(std::string_view text) {
    if (!printing_) return;
    erase();
    std::string piece(text);
    piece += '\n';
    console_.out.write(piece);
    console_.out.flush();
  }

 private:
  void erase() {
    if (terminal_ && shown_ > 0) {
      std::string piece(shown_, ' ');
      piece.append(shown_, '\b');
      write(piece);
    }
    shown_ = 0;
  }

  void write(std::string_view piece) {
    console_.err.write(piece);
    console_.err.flush();
  }

  Console console_;
  bool printing_;
  bool terminal_;  // asked once: the answer holds for the whole run
  std::size_t shown_ = 0;
};

// Holds a stream in a buffering mode and gives it its former mode back, however the run ends.
class BufferingScope {
 public:
  BufferingScope(OutStream& stream, Buffering during)
      : stream_(stream), saved_(stream.buffering()) {
    try {
      stream_.setBuffering(during);
    } catch (...) {
      restore();
      throw;
    }
  }
  BufferingScope(const BufferingScope&) = delete;
  BufferingScope& operator=(const BufferingScope&) = delete;
  ~BufferingScope() { restore(); }

 private:
  // The run flushes every piece it writes, so nothing is left to flush here; and setBuffering
  // switches the mode even when its flush raises.
  void restore() noexcept {
    try {
      stream_.setBuffering(saved_);
    } catch (...) {
    }
  }

  OutStream& stream_;
  Buffering saved_;
};

// The verdict that compute gives, or a failure carrying the error it raised.
template <class F>
Verdict decide(F&& compute) {
  Verdict verdict{};
  if (auto error = guard([&] { verdict = compute(); })) {
    return Verdict::fail(formatError("Exception", *error));
  }
  return verdict;
}

struct Counts {
  std::int64_t passed = 0;
  std::int64_t discarded = 0;
  std::int64_t recentDiscards = 0;  // declined since the last pass
};

Outcome shrinkAndReport(Display& display, const Settings& settings, const Counts& counts,
                        std::optional<TestCase> current, std::string reason) {
  const std::int64_t tests = counts.passed + 1;  // the failed case counts
  std::int64_t shrinks = 0;
  std::int64_t tries = 0;  // since the last successful shrink
  std::int64_t allTries = 0;
  std::optional<Candidates> candidates;  // of current, started at the first try
  for (;;) {
    if (Wide{shrinks} + allTries >= settings.shrinkLimit) break;
    if (auto error = guard([&] {
          display.temporary([&] { return failureSummary(reason, tests, shrinks, tries); });
        })) {
      reason = formatError("Exception while printing status message", *error);
      break;
    }
    throwIfInterrupted();
    std::optional<TestCase> candidate;
    if (auto error = guard([&] {
          if (!candidates) {
            candidates = current ? current->candidates() : Candidates{};
          }
          candidate = candidates->next();
        })) {
      reason = formatError("Exception while generating shrink-list", *error);
      break;
    }
    if (!candidate) break;
    Verdict verdict = decide([&] { return candidate->verdict(); });
    if (verdict.kind == Verdict::Kind::Fail) {
      current = std::move(candidate);
      candidates.reset();
      reason = std::move(verdict.reason);
      ++shrinks;
      tries = 0;
    } else {
      ++tries;
      ++allTries;
    }
  }

  for (const std::string& line : failureHeader(reason, tests, shrinks)) display.line(line);
  std::vector<std::string> lines;
  if (current) {
    if (auto error = guard([&] { lines = current->lines(); })) {
      lines = {formatError("Exception thrown while showing test case", *error)};
    }
  }
  if (auto error = guard([&] {
        for (const std::string& line : lines) display.line(line);
      })) {
    display.line("*** Exception running callback: ");
    (void)guard([&] { display.line(*error); });  // the stream that just failed may fail again
  }
  return Outcome{Result::Failure, counts.passed,     counts.discarded, shrinks,
                 allTries,        std::move(reason), std::move(lines)};
}

}  // namespace

namespace {

template <class N>
N sizeFormula(N n, N r, N m, N s) {
  const N boost = r / 10;
  const N size =
      (n / m) * m + m <= s || n >= s || s % m == 0 ? n % m + boost : (n % m) * m / (s % m) + boost;
  return std::clamp(size, N{0}, m);
}

}  // namespace

std::int64_t caseSize(std::int64_t passed, std::int64_t recentDiscards, std::int64_t maxSize,
                      std::int64_t requiredSuccesses) noexcept {
  if (maxSize <= 0) return 0;
  // Below 2^31 no sum or product of the formula leaves 64 bits, and 128-bit division is a
  // library call; beyond, the formula is worked in 128 bits.
  constexpr std::int64_t small = std::int64_t{1} << 31;
  const auto fits = [](std::int64_t v) { return 0 <= v && v < small; };
  if (fits(passed) && fits(recentDiscards) && fits(maxSize) && fits(requiredSuccesses)) {
    return sizeFormula(passed, recentDiscards, maxSize, requiredSuccesses);
  }
  return static_cast<std::int64_t>(
      sizeFormula<Wide>(passed, recentDiscards, maxSize, requiredSuccesses));
}

Outcome run(const Settings& settings, const Property& property) {
  return run(settings, property, Console{standardOutput(), standardError()});
}

Outcome run(const Settings& settings, const Property& property, Console console) {
  Display display(console, settings.printReport);
  std::optional<BufferingScope> lineBuffered;
  if (settings.printReport) lineBuffered.emplace(console.err, Buffering::Line);
  Seed seed = settings.replay ? settings.replay->seed : splitGlobal();
  std::optional<std::int64_t> firstSize;
  if (settings.replay) firstSize = settings.replay->size;

  Counts counts;
  const std::int64_t required = settings.requiredSuccesses;
  for (;;) {
    if (counts.passed >= required) {
      display.line("+++ OK, passed " + countText(counts.passed, counts.discarded) + '.');
      return Outcome{Result::Success, counts.passed, counts.discarded, 0, 0, {}, {}};
    }
    if (Wide{counts.discarded} >= Wide{settings.discardRatio} * std::max(counts.passed, required)) {
      display.line("*** Gave up! Passed only " + countText(counts.passed, counts.discarded) +
                   " tests.");
      return Outcome{Result::GaveUp, counts.passed, counts.discarded, 0, 0, {}, {}};
    }
    throwIfInterrupted();
    display.temporary([&] { return '(' + countText(counts.passed, counts.discarded) + ')'; });
    // Named seeds, not a structured binding, so that the lambda below can capture them.
    const std::pair<Seed, Seed> halves = split(seed);
    const Seed caseSeed = halves.first;
    const std::int64_t size =
        firstSize ? *std::exchange(firstSize, std::nullopt)
                  : caseSize(counts.passed, counts.recentDiscards, settings.maxSize, required);
    std::optional<TestCase> tested;
    Verdict verdict = decide([&] {
      tested = property(caseSeed, size);
      return tested->verdict();
    });
    switch (verdict.kind) {
      case Verdict::Kind::Pass:
        ++counts.passed;
        counts.recentDiscards = 0;
        break;
      case Verdict::Kind::Discard:
        ++counts.discarded;
        ++counts.recentDiscards;
        break;
      case Verdict::Kind::Fail:
        return shrinkAndReport(display, settings, counts, std::move(tested),
                               std::move(verdict.reason));
    }
    seed = halves.second;
  }
}

}  // namespace Check
