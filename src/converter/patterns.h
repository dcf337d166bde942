// The handful of pattern shapes the conversion uses, matched by hand.
//
// Every function here stands for one Perl-style pattern and finds, reads or
// replaces exactly what that pattern would. Look-behind and look-ahead text
// is never part of a match. All matching is case-sensitive and byte-wise;
// \d is an ASCII digit and \w an ASCII letter, digit or underscore.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "converter/numbers.h"

namespace t3d {

// \w: an ASCII letter, digit or underscore, as in class and object names.
inline bool IsWordChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The plain test by which most lines are recognised: `text` stands
// anywhere in `line`, case-sensitively.
inline bool Contains(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

// Where a pattern matched in a line.
struct Match {
  size_t pos = 0;
  size_t len = 0;
  size_t end() const { return pos + len; }
};

// The value characters a property pattern accepts after its key.
enum class ValueChars {
  kDigits,         // \d+
  kDigitsOrMinus,  // [-\d]+ and [\d-]+
  // [\d\.]+([eE][+-]?\d+)?: digits and points, and an exponent directly
  // after them when one follows whole ("1.5e-05"; the "e" of "1.5e" is not
  // part of the value).
  kDecimal,
};

// "(?<=KEY)[chars]+", first match: the longest run of value characters
// directly after the first occurrence of `key` that is followed by at least
// one of them (for kDecimal, with its exponent). An occurrence followed by
// anything else is passed over.
std::optional<Match> FindValueAfter(std::string_view line, std::string_view key, ValueChars chars);

// "(?<=KEY).*", first match: everything after the first occurrence of `key`
// to the end of the line, possibly empty.
std::optional<std::string_view> RestAfter(std::string_view line, std::string_view key);

// "(?<=OPEN)\d+(?=CLOSE)", first match: a digit run directly after `open`
// and directly before `close`, as in "(?<=Pool\()\d+(?=\))" with open
// "Pool(" and close ")".
std::optional<Match> FindDigitsBetween(std::string_view line, std::string_view open, std::string_view close);

// "NAME\(\d+\)=", first match, whole: an indexed key such as "Pool(3)=".
std::optional<Match> FindIndexedKey(std::string_view line, std::string_view name);

// "WORD(?=NEXT)", first match: `word` where `next` follows it directly.
std::optional<Match> FindFollowedBy(std::string_view line, std::string_view word, std::string_view next);

// "Class'.*'", first match: from the first "Class'" through the last
// apostrophe of the line, if one stands after it.
std::optional<Match> FindClassReference(std::string_view line);

// Replaces the matched text by `replacement`.
std::string ReplaceMatch(std::string_view line, Match match, std::string_view replacement);

// Class rename "(?<=(Class=))FROM", flag g: every `from` that directly
// follows "Class=" becomes `to`; a class name that merely begins with `from`
// keeps its continuation. Returns nothing when the line has no match.
std::optional<std::string> RenameClass(std::string_view line, std::string_view from, std::string_view to);

// "(?<=(Class=))FROM\w*", flag g: as RenameClass, but the word characters
// continuing the name are replaced too.
std::optional<std::string> RenameClassWithContinuation(std::string_view line, std::string_view from,
                                                       std::string_view to);

// Reference rename "(?<==)FROM(?=')", flag g: `from` between an equals sign
// and an apostrophe, as the class of an object reference Class'Pkg.Obj'.
std::optional<std::string> RenameReference(std::string_view line, std::string_view from, std::string_view to);

// The pattern '"' with flag g and an empty replacement.
std::string RemoveDoubleQuotes(std::string_view text);

}  // namespace t3d
