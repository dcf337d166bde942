// The program's arguments as words. Windows hands a program its command
// line as one string, which the program splits itself; that is also where
// it learns which words were quoted, which decides whether their wildcards
// are expanded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace t3d {

struct Argument {
  std::string text;
  // Whether the program expands the wildcards ('*', '?') of this argument
  // itself, as Windows' C runtimes do for a word typed without quotes.
  // Never on other systems, whose shells have already done it.
  bool expand_wildcards = false;
};

// Splits a Windows command line (as GetCommandLineW gives it, in UTF-8)
// into its arguments, the program's name left out, by the rules of
// Microsoft's C runtime: words are separated by blanks and tabs outside
// double quotes; a double quote opens or closes a quoted part; "" inside
// a quoted part is one literal quote; 2n backslashes before a double quote
// give n backslashes and the quote keeps its meaning, 2n+1 give n and a
// literal quote; other backslashes are kept as they are. The program's
// name ends at the first blank or tab outside quotes, and its backslashes
// escape nothing. A word that holds a double quote anywhere, as typed, is
// not to have its wildcards expanded.
std::vector<Argument> SplitWindowsCommandLine(std::string_view line);

}  // namespace t3d
