// What a normal run of exprcheck's check writes: the report, and the progress on a terminal.
#pragma once

#include <cstddef>
#include <string>

namespace Main::Expected {

/// The success report of the check, the only text on standard output.
inline const std::string success = "+++ OK, passed 10000 tests.\n";

/// What a terminal on standard error receives: each count written over the last, then erased.
inline std::string progressOnATerminal() {
  std::string bytes;
  std::size_t shown = 0;
  const auto overwrite = [&](const std::string& text) {
    bytes.append(shown, ' ').append(shown, '\b').append(text).append(text.size(), '\b');
    shown = text.size();
  };
  for (int k = 0; k < 10000; ++k)
    overwrite("(" + std::to_string(k) + (k == 1 ? " test)" : " tests)"));
  bytes.append(shown, ' ').append(shown, '\b');
  return bytes;
}

}  // namespace Main::Expected
