// Text from files and command lines made safe to print on a terminal.
//
// A class name, a path or a value quoted from a map may hold control
// characters: ESC sequences that retitle the window or clear the screen,
// a CR that overprints a line. Everything the program prints that may hold
// such text goes through Printable first.
#pragma once

#include <string>
#include <string_view>

namespace t3d {

// `text` with every control character written out visibly: tab, line feed
// and carriage return as "\t", "\n" and "\r", the other C0 characters and
// DEL as "\x1b" and the like, the C1 characters (U+0080 to U+009F) as
// "\u009b" and the like, and a byte that begins no valid UTF-8 character as
// "\xe9". Everything else, backslashes included, is copied, so printable
// text is left as it is and Printable(Printable(x)) == Printable(x).
std::string Printable(std::string_view text);

// Whether Printable(text) == text: valid UTF-8 without control characters.
bool IsPrintable(std::string_view text);

// Appends Printable(text) to `out`: a caller that adds to the text, as a
// line feed, reserves room for it first.
void AppendPrintable(std::string& out, std::string_view text);

}  // namespace t3d
