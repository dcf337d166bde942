#include "cli/terminal_progress.h"

#include <initializer_list>
#include <utility>

namespace t3d {

namespace {

// The Info: lines of a map, as the library writes them.
constexpr std::string_view kOpening = "Info: Processing file ";
constexpr std::string_view kConverting = "Info: Processing ";
constexpr std::string_view kLinking = "Info: Post-processing ";
constexpr std::string_view kClosings[] = {
    "Info: Output file written, proceeding to the next file, if any.",
    "Info: Dry run, output file not written, proceeding to the next file, if any.",
};

// A line rewritten in place must not wrap: a terminal narrower than it
// would take each update for a new line. Terminals are 80 columns or more.
constexpr size_t kWidth = 79;

// `text` cut to kWidth bytes, not inside a UTF-8 character.
std::string Fitted(std::string text) {
  if (text.size() <= kWidth) return text;
  size_t end = kWidth;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// The pieces one after the other. (Built by appending: GCC 12 at -O3 takes
// operator+ on a string literal for an overlapping copy and warns.)
std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

}  // namespace

void TerminalProgress::Message(std::string_view line) {
  if (line.starts_with(kOpening)) {
    map_ = line.substr(kOpening.size());
    Show(map_);
    return;
  }
  for (std::string_view closing : kClosings) {
    if (line == closing) return;
  }
  // "Processing 50%" is a percentage; "Processing file" was taken above.
  if (line.starts_with(kConverting) && line.ends_with('%')) {
    Show(Joined({map_, ": processing ", line.substr(kConverting.size())}));
    return;
  }
  if (line.starts_with(kLinking) && line.ends_with('%')) {
    Show(Joined({map_, ": post-processing ", line.substr(kLinking.size())}));
    return;
  }
  Clear();
  write_(Joined({line, "\n"}));
}

void TerminalProgress::Finish(std::string_view result) {
  Clear();
  if (!result.empty()) write_(Joined({result, "\n"}));
}

void TerminalProgress::Show(std::string text) {
  text = Fitted(std::move(text));
  const size_t size = text.size();
  // Blanks over what the longer line before showed past this one.
  if (size < shown_) text.append(shown_ - size, ' ');
  write_(Joined({"\r", text}));
  shown_ = size;
}

void TerminalProgress::Clear() {
  if (shown_ == 0) return;
  write_(Joined({"\r", std::string(shown_, ' '), "\r"}));
  shown_ = 0;
}

}  // namespace t3d
