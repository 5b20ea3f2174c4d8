// The texts of a run's report: counts, failure lines and summaries, error and white-space forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Check {

/// k in decimal, a space and word, with "s" appended unless k is 1: "0 tests", "1 test".
std::string numberPhrase(std::int64_t k, std::string_view word);

/// The progress count: "5 tests", or "5 tests; 2 discarded" when any case was declined.
std::string countText(std::int64_t passed, std::int64_t discarded);

/// The count of a failure report, tests counting the failed case:
/// "(after 7 tests)", "(after 7 tests and 1 shrink)", "(after 7 tests and 2 shrinks)".
std::string finalCountText(std::int64_t tests, std::int64_t shrinks);

/// The count of a failure summary while shrinking, failedTries being the tries since the last
/// successful shrink: "(after 7 tests and 0.3 shrinks)", "(after 7 tests and 1 shrink)".
std::string summaryCountText(std::int64_t tests, std::int64_t shrinks, std::int64_t failedTries);

/// The one-line progress text while shrinking: "*** Failed! ", the shortened one-line form of
/// the reason and a space, the summary count, "...".
std::string failureSummary(std::string_view reason, std::int64_t tests, std::int64_t shrinks,
                           std::int64_t failedTries);

/// The first lines of a failure report, without line feeds: one line holding the reason when it
/// has no line feed, else a line with the count followed by the lines of the reason.
std::vector<std::string> failureHeader(std::string_view reason, std::int64_t tests,
                                       std::int64_t shrinks);

/// An error message behind a prefix: "Exception: 'boom'" for a one-line message, else the
/// prefix, ":" and a line feed, then each line of the message indented by two spaces and ended
/// by a line feed.
std::string formatError(std::string_view prefix, std::string_view message);

/// The pieces of text between line feeds; a final line feed ends the last line and starts no
/// other ("" has no line, "\n" one empty line). The views point into text.
std::vector<std::string_view> linesOf(std::string_view text);

/// The words of a UTF-8 text (maximal runs without white space) joined by single spaces. White
/// space is tab, line feed, vertical tab, form feed, carriage return and the Unicode space
/// separators (space, no-break space, U+1680, U+2000 to U+200A, U+202F, U+205F, U+3000).
std::string oneLine(std::string_view text);

/// The text itself when it has at most 26 characters, else its first 21 characters, "..", and
/// its last 3. Characters are code points of UTF-8 text.
std::string shortened(std::string_view text);

/// The number of code points of a UTF-8 text (bytes that do not continue a sequence).
std::size_t characterCount(std::string_view text) noexcept;

}  // namespace Check
