// Lets test failures print expressions and instructions in their own text form.
#pragma once

#include <ostream>

#include "app/Show.hpp"

namespace Main {

inline void PrintTo(const Exp& e, std::ostream* os) {
  *os << show(e);
}
inline void PrintTo(SInstr i, std::ostream* os) {
  *os << show(i);
}

}  // namespace Main
