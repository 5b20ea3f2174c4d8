// Tests of the report's texts: counts, summaries, shortening, error forms and white space.
#include "check/Report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace Check {
namespace {

// The word stays singular at exactly 1, so 0 takes the plural. countText leaves out the discarded
// part when it is 0 and adds no ending to it otherwise.
TEST(Counts, PhraseTheNumberWithItsWord) {
  EXPECT_EQ(numberPhrase(0, "test"), "0 tests");
  EXPECT_EQ(numberPhrase(1, "test"), "1 test");
  EXPECT_EQ(numberPhrase(2, "test"), "2 tests");
  EXPECT_EQ(numberPhrase(10000, "test"), "10000 tests");
  EXPECT_EQ(countText(9999, 0), "9999 tests");
  EXPECT_EQ(countText(1, 3), "1 test; 3 discarded");
  EXPECT_EQ(countText(0, 1), "0 tests; 1 discarded");
}

// A shrink count of 0 drops its whole phrase, and tests and shrinks choose singular or plural
// separately: 7 and 1 give "7 tests and 1 shrink".
TEST(Counts, OfAFailureInTheReport) {
  EXPECT_EQ(finalCountText(1, 0), "(after 1 test)");
  EXPECT_EQ(finalCountText(7, 0), "(after 7 tests)");
  EXPECT_EQ(finalCountText(7, 1), "(after 7 tests and 1 shrink)");
  EXPECT_EQ(finalCountText(7, 2), "(after 7 tests and 2 shrinks)");
}

TEST(Counts, OfAFailureInTheSummary) {
  struct Row {
    std::int64_t shrinks;
    std::int64_t tries;
    const char* summary;
  };
  // The number after the point is the count of tries, not a fraction: 1 shrink and 2 tries read as
  // 1.2. The singular "shrink" needs exactly 1 shrink and no tries, so 0.1 still takes the plural.
  for (const Row& row : {Row{0, 3, "*** Failed! Falsified (after 7 tests and 0.3 shrinks)..."},
                         Row{1, 0, "*** Failed! Falsified (after 7 tests and 1 shrink)..."},
                         Row{1, 2, "*** Failed! Falsified (after 7 tests and 1.2 shrinks)..."},
                         Row{0, 0, "*** Failed! Falsified (after 7 tests)..."},
                         Row{2, 0, "*** Failed! Falsified (after 7 tests and 2 shrinks)..."},
                         Row{0, 1, "*** Failed! Falsified (after 7 tests and 0.1 shrinks)..."}}) {
    EXPECT_EQ(failureSummary("Falsified", 7, row.shrinks, row.tries), row.summary);
  }
  EXPECT_EQ(summaryCountText(1, 0, 0), "(after 1 test)");
}

TEST(Summary, ShortensTheOneLineReasonAndItsSpace) {
  // The reason is cut together with the space that follows it. The 26 characters kept are the
  // first 21, two dots and the last three, here "rs" and that space, which is why only two letters
  // show after the dots.
  EXPECT_EQ(failureSummary("this reason is much longer than twenty-six characters", 1, 0, 0),
            "*** Failed! this reason is much l..rs (after 1 test)...");
  // The reason of the stack machine's error, a prefix and indented lines.
  EXPECT_EQ(failureSummary("Exception:\n  app/Main:(68,1)-(72,56): Non-exhaustive patterns in "
                           "function exec\n",
                           1, 0, 0),
            "*** Failed! Exception: app/Main:(..ec (after 1 test)...");
}

TEST(Shortened, KeepsTwentySixCharactersAndCutsTheRest) {
  const std::string exactly26 = "abcdefghijklmnopqrstuvwxyz";
  // The limit is inclusive: 26 characters come back unchanged. At 27 the first 21, two dots and
  // the last 3 remain, which makes 26 again.
  EXPECT_EQ(shortened(exactly26), exactly26);
  EXPECT_EQ(shortened(exactly26 + "0"), "abcdefghijklmnopqrstu..yz0");
  EXPECT_EQ(shortened(""), "");
  // Characters, not bytes: 26 two-byte letters are kept whole, 27 are cut between letters.
  std::string accents;
  for (int i = 0; i < 26; ++i) accents += "é";
  EXPECT_EQ(shortened(accents), accents);
  const std::string cut = shortened(accents + "ü");
  // Each of these letters takes two bytes, so the 21 leading characters are the first 42 bytes. A
  // cut counted in bytes could split a letter and leave invalid UTF-8.
  EXPECT_EQ(cut, accents.substr(0, 2 * 21) + ".." + "ééü");
  EXPECT_EQ(characterCount(cut), 26u);
}

TEST(CharacterCount, CountsCodePoints) {
  EXPECT_EQ(characterCount(""), 0u);
  EXPECT_EQ(characterCount("abc"), 3u);
  EXPECT_EQ(characterCount("né"), 2u);
  EXPECT_EQ(characterCount("\xe2\x82\xac"), 1u);       // the euro sign
  EXPECT_EQ(characterCount("\xf0\x9f\x98\x80!"), 2u);  // a four-byte character and "!"
  // A backspace counts as one character like any other, although it takes up no room on a
  // terminal.
  EXPECT_EQ(characterCount("\b\b"), 2u);
}

TEST(OneLine, JoinsTheWordsBySingleSpaces) {
  struct Row {
    std::string_view text;
    std::string_view line;
  };
  for (const Row& row : {
           // Literals are split after a hex escape where the next letter is a, b, c or d, because
           // the escape would otherwise take that letter in as another hex digit.
           Row{"", ""},
           Row{"   ", ""},
           Row{"Falsified", "Falsified"},
           Row{"  a \t b\n\nc \v\f\r d  ", "a b c d"},
           Row{"a\xc2\xa0"
               "b",
               "a b"},  // no-break space
           Row{"a\xe3\x80\x80"
               "b\xe2\x80\x89"
               "c",
               "a b c"},  // ideographic and thin space
           Row{"a\xe1\x9a\x80"
               "b\xe2\x80\xaf"
               "c\xe2\x81\x9f"
               "d",
               "a b c d"},
           Row{"\xe2\x80\x80"
               "a\xe2\x80\x8a",
               "a"},  // en quad, hair space
           Row{"a\xe2\x80\x8b"
               "b",
               "a\xe2\x80\x8b"
               "b"},  // zero-width space is not white
           Row{"a\xe2\x80\xa8"
               "b",
               "a\xe2\x80\xa8"
               "b"},  // nor is the line separator
           Row{"n\xc3\xa9 \xc3\xa9t\xc3\xa9", "n\xc3\xa9 \xc3\xa9t\xc3\xa9"},
       }) {
    // The text is streamed so that a failure tells which row of the table it belongs to.
    EXPECT_EQ(oneLine(row.text), row.line) << row.text;
  }
}

TEST(Lines, AreThePiecesBetweenLineFeeds) {
  using Lines = std::vector<std::string_view>;
  // A line feed ends a line and does not begin another, so an empty text has no lines, a lone line
  // feed gives one empty line, and "a\n" gives the same single line as "a".
  EXPECT_EQ(linesOf(""), Lines{});
  EXPECT_EQ(linesOf("\n"), Lines{""});
  EXPECT_EQ(linesOf("a"), Lines{"a"});
  EXPECT_EQ(linesOf("a\n"), Lines{"a"});
  // The extra parentheses keep the comma inside the braces from being read as a separator of macro
  // arguments.
  EXPECT_EQ(linesOf("a\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(linesOf("a\n\nb\n"), (Lines{"a", "", "b"}));
  EXPECT_EQ(linesOf("a\n\n"), (Lines{"a", ""}));
}

TEST(FormatError, QuotesAOneLineMessageAndIndentsTheLinesOfAnother) {
  // Any line feed in the message selects the indented form, even a single one at its end. That
  // form indents each line by two spaces and ends in a line feed whether or not the message had
  // one: "one\ntwo" gains it.
  EXPECT_EQ(formatError("Exception", "boom"), "Exception: 'boom'");
  EXPECT_EQ(formatError("Exception", ""), "Exception: ''");
  EXPECT_EQ(formatError("Exception",
                        "app/Main:(68,1)-(72,56): Non-exhaustive patterns in function exec\n"),
            "Exception:\n  app/Main:(68,1)-(72,56): Non-exhaustive patterns in function exec\n");
  EXPECT_EQ(formatError("Exception while printing status message", "one\ntwo"),
            "Exception while printing status message:\n  one\n  two\n");
}

TEST(FailureHeader, HoldsAOneLineReasonOrListsTheLinesOfAnother) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(failureHeader("Falsified", 1, 0), Lines{"*** Failed! Falsified (after 1 test):"});
  EXPECT_EQ(failureHeader("Exception: 'boom'", 3, 0),
            Lines{"*** Failed! Exception: 'boom' (after 3 tests):"});
  EXPECT_EQ(failureHeader("Falsified", 7, 2),
            Lines{"*** Failed! Falsified (after 7 tests and 2 shrinks):"});
  // With a line feed in the reason, the first line carries only the counts and the reason follows
  // line by line. Its final line feed adds no empty entry, so the list has three elements.
  EXPECT_EQ(failureHeader("Exception:\n  app/Main:(68,1)-(72,56): Non-exhaustive patterns in "
                          "function exec\n",
                          1, 0),
            (Lines{"*** Failed! (after 1 test):", "Exception:",
                   "  app/Main:(68,1)-(72,56): Non-exhaustive patterns in function exec"}));
}

}  // namespace
}  // namespace Check
