// The one-line text forms of expressions and instructions, and of lists of them.
#pragma once

#include <span>
#include <string>

#include "app/Exp.hpp"
#include "app/Machine.hpp"
#include "app/Text.hpp"

namespace Main {

/// Precedence at and above which a value with fields is put in parentheses, and at which every
/// field is written.
inline constexpr Int fieldPrecedence = 11;

/// Writes n at precedence d: its decimal digits, or "(-digits)" when n is negative and d > 6.
/// The smallest Int is written in full.
void showsPrec(Int d, Int n, Text& out);

/// Writes e at precedence d, in parentheses when d >= 11, e.g. "APlus (ANum 1) (ANum (-2))".
/// Linear in the text's length; walks with an explicit stack, so any depth is safe.
void showsPrec(Int d, const Exp& e, Text& out);
/// Writes i at precedence d: "SPush 5", "(SPush 5)" when d >= 11, or a bare "SPlus", "SSub",
/// "SMult" at every precedence.
void showsPrec(Int d, SInstr i, Text& out);

/// The text of e or i at precedence 0.
std::string show(const Exp& e);
std::string show(SInstr i);

/// Writes the list form "[x,y,...]", each element at precedence 0; "[]" when empty.
void showList(std::span<const Exp> es, Text& out);
void showList(std::span<const SInstr> program, Text& out);

}  // namespace Main
