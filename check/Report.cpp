// The texts of a run's report.
#include "check/Report.hpp"

namespace Check {

namespace {

bool continuesCharacter(char byte) noexcept {
  // UTF-8 continuation bytes have the form 10xxxxxx, so the top two bits decide.
  return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

// The byte offset at which character k (from 0) starts, or the size when there are fewer.
std::size_t characterOffset(std::string_view text, std::size_t k) noexcept {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only lead bytes are counted, so the offset never falls inside a character: in "aéb",
    // character 2 starts at byte 3 because é takes two bytes.
    if (continuesCharacter(text[i])) continue;
    if (seen == k) return i;
    ++seen;
  }
  return text.size();
}

// The length in bytes of the white-space character at text[i], or 0 when there is none.
std::size_t spaceLength(std::string_view text, std::size_t i) noexcept {
  const auto byte = [&](std::size_t k) {
    // Reading past the end gives 0, which matches no case below, so a sequence cut off at the end
    // of the text counts as no white space.
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
  };
  switch (byte(0)) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r': return 1;
    case 0xC2: return byte(1) == 0xA0 ? 2 : 0;                     // U+00A0
    case 0xE1: return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0;  // U+1680
    case 0xE2:
      if (byte(1) == 0x80 && ((byte(2) >= 0x80 && byte(2) <= 0x8A) || byte(2) == 0xAF)) {
        return 3;  // U+2000 to U+200A, U+202F
      }
      return byte(1) == 0x81 && byte(2) == 0x9F ? 3 : 0;           // U+205F
    case 0xE3: return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;  // U+3000
    default: return 0;
  }
}

std::string plural(std::string_view word, bool one) {
  std::string text(word);
  if (!one) text += 's';
  return text;
}

}  // namespace

std::string numberPhrase(std::int64_t k, std::string_view word) {
  return std::to_string(k) + ' ' + plural(word, k == 1);
}

std::string countText(std::int64_t passed, std::int64_t discarded) {
  std::string text = numberPhrase(passed, "test");
  if (discarded > 0) text += "; " + std::to_string(discarded) + " discarded";
  return text;
}

std::string finalCountText(std::int64_t tests, std::int64_t shrinks) {
  std::string text = "(after " + numberPhrase(tests, "test");
  if (shrinks > 0) text += " and " + std::to_string(shrinks) + ' ' + plural("shrink", shrinks == 1);
  return text + ')';
}

std::string summaryCountText(std::int64_t tests, std::int64_t shrinks, std::int64_t failedTries) {
  std::string text = "(after " + numberPhrase(tests, "test");
  // Failed tries alone also open this part: 0 shrinks with 3 failed tries gives "0.3 shrinks", and
  // 1 with 2 gives "1.2 shrinks". Only exactly 1 with no failed tries is singular.
  if (shrinks > 0 || failedTries > 0) {
    text += " and " + std::to_string(shrinks);
    if (failedTries > 0) text += '.' + std::to_string(failedTries);
    text += ' ' + plural("shrink", shrinks == 1 && failedTries == 0);
  }
  return text + ')';
}

std::string failureSummary(std::string_view reason, std::int64_t tests, std::int64_t shrinks,
                           std::int64_t failedTries) {
  // The space is added before shortening, so it counts towards the limit of 26: a reason of 25
  // characters stays whole, one of 26 is cut and the space is among the last three kept.
  return "*** Failed! " + shortened(oneLine(reason) + ' ') +
         summaryCountText(tests, shrinks, failedTries) + "...";
}

std::vector<std::string> failureHeader(std::string_view reason, std::int64_t tests,
                                       std::int64_t shrinks) {
  const std::string count = finalCountText(tests, shrinks);
  // Any line feed selects the longer form, even a final one: "boom\n" gives the count line and
  // then "boom".
  if (reason.find('\n') == std::string_view::npos) {
    return {"*** Failed! " + std::string(reason) + ' ' + count + ':'};
  }
  std::vector<std::string> lines{"*** Failed! " + count + ':'};
  for (std::string_view line : linesOf(reason)) lines.emplace_back(line);
  return lines;
}

std::string formatError(std::string_view prefix, std::string_view message) {
  std::string text(prefix);
  text += ':';
  if (message.find('\n') == std::string_view::npos) {
    text += " '";
    text += message;
    text += '\'';
    return text;
  }
  text += '\n';
  // Each line ends in a line feed, the last included: prefix "E" with "a\nb" gives "E:\n  a\n
  // b\n".
  for (std::string_view line : linesOf(message)) {
    text += "  ";
    text += line;
    text += '\n';
  }
  return text;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  // Testing for empty text at the top is what keeps a final line feed from adding a line: "a\n"
  // leaves nothing after "a", while "a\n\nb" gives "a", "" and "b".
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string oneLine(std::string_view text) {
  std::string joined;
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t space = spaceLength(text, i); space > 0) {
      // Skips the whole character, so the scan does not resume among its continuation bytes.
      i += space;
      continue;
    }
    // No white space starts at i here, so the word has at least one byte and the outer loop always
    // advances.
    std::size_t end = i;
    while (end < text.size() && spaceLength(text, end) == 0) ++end;
    // The separator goes in only before a later word, so white space at either end leaves no
    // trace: " a \n b " becomes "a b".
    if (!joined.empty()) joined += ' ';
    joined += text.substr(i, end - i);
    i = end;
  }
  return joined;
}

std::string shortened(std::string_view text) {
  const std::size_t count = characterCount(text);
  // The cut form has 21 + 2 + 3 = 26 characters, so shortening never lengthens: 27 characters lose
  // 3 and gain two dots. Past this line count - 3 cannot wrap below zero.
  if (count <= 26) return std::string(text);
  std::string shown(text.substr(0, characterOffset(text, 21)));
  shown += "..";
  shown += text.substr(characterOffset(text, count - 3));
  return shown;
}

std::size_t characterCount(std::string_view text) noexcept {
  std::size_t count = 0;
  for (char byte : text)
    if (!continuesCharacter(byte)) ++count;
  return count;
}

}  // namespace Check
