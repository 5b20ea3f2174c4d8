// Text: the append-only buffer that the text forms write into.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace Main {

/// An append-only text buffer. Each text operation writes its characters at the end, left to
/// right; what the caller writes afterwards is the operation's tail, never read or copied.
/// Appending costs amortised constant time per character.
class Text {
 public:
  Text& operator<<(std::string_view s) {
    chars_.append(s);
    return *this;
  }
  Text& operator<<(char c) {
    chars_.push_back(c);
    return *this;
  }

  /// The characters written so far.
  std::string_view view() const noexcept { return chars_; }
  /// Hands over the characters written; the buffer is left empty.
  std::string take() noexcept { return std::exchange(chars_, {}); }

 private:
  std::string chars_;
};

}  // namespace Main
