/*
 * Searches one map line at a time for fixed text shapes and builds rewritten copies, all with
 * plain case-sensitive string searches. The finders return offsets into the line or a view of its
 * tail, so a result holds only for the line it came from; ReplaceMatch turns such offsets into a
 * new string. The renaming functions search and rewrite in one step and return nothing when no
 * occurrence qualified, which tells the caller to keep the line it has. No state is kept between
 * calls.
 */
#include "converter/patterns.h"

#include "converter/numbers.h"

namespace t3d {

namespace {

constexpr std::string_view kClassKey = "Class=";

// Judges one character without its neighbours, so a run such as "1-2" or "1.2.3" passes whole;
// whether it forms a number is left to whoever parses it.
bool IsValueChar(char c, ValueChars chars) {
  switch (chars) {
    case ValueChars::kDigits:
      return IsDigit(c);
    case ValueChars::kDigitsOrMinus:
      return IsDigit(c) || c == '-';
    case ValueChars::kDecimal:
      return IsDigit(c) || c == '.';
  }
  return false;
}

size_t DigitRunEnd(std::string_view line, size_t pos) {
  while (pos < line.size() && IsDigit(line[pos])) ++pos;
  return pos;
}

// The end of "[eE][+-]?\d+" when it starts at `pos`, or `pos` itself.
size_t ExponentEnd(std::string_view line, size_t pos) {
  if (pos >= line.size() || (line[pos] != 'e' && line[pos] != 'E')) return pos;
  size_t digits = pos + 1;
  if (digits < line.size() && (line[digits] == '+' || line[digits] == '-')) ++digits;
  const size_t end = DigitRunEnd(line, digits);
  // Without a digit after the e and sign, as in "5e+", the whole tail is refused and the value
  // ends before the e.
  return end > digits ? end : pos;
}

bool PrecededBy(std::string_view line, size_t pos, std::string_view before) {
  // The length test must come first: near the start of the line the subtraction would wrap around
  // and substr would throw.
  return pos >= before.size() && line.substr(pos - before.size(), before.size()) == before;
}

// Replaces, left to right and without overlap, every occurrence of `from`
// that directly follows "Class=". `extend` gives the end of the match for an
// occurrence, so that a pattern can swallow a continuation of the name.
template <typename ExtendFn>
std::optional<std::string> RenameAfterClassKey(std::string_view line, std::string_view from,
                                               std::string_view to, ExtendFn extend) {
  std::string out;
  // Everything before `copied` is already in `out`, or was replaced; the text between it and the
  // next hit is copied unchanged.
  size_t copied = 0;
  size_t search = 0;
  bool changed = false;
  while (search <= line.size()) {
    size_t hit = line.find(from, search);
    if (hit == std::string_view::npos) break;
    if (!PrecededBy(line, hit, kClassKey)) {
      search = hit + 1;
      continue;
    }
    size_t end = extend(hit + from.size());
    out.append(line.substr(copied, hit - copied));
    out.append(to);
    copied = end;
    // The second case keeps the search moving when nothing was matched, as with an empty `from`.
    search = end > hit ? end : hit + 1;
    changed = true;
  }
  if (!changed) return std::nullopt;
  out.append(line.substr(copied));
  return out;
}

}  // namespace

// An occurrence of `key` with no fitting character right after it is passed over for the next one.
// With kDecimal, "-1.5" does not fit, since the minus is not accepted, while "5.6e-05" first stops
// at the e and is then extended to all seven characters.
std::optional<Match> FindValueAfter(std::string_view line, std::string_view key, ValueChars chars) {
  for (size_t hit = line.find(key); hit != std::string_view::npos; hit = line.find(key, hit + 1)) {
    size_t start = hit + key.size();
    size_t end = start;
    while (end < line.size() && IsValueChar(line[end], chars)) ++end;
    if (end == start) continue;
    if (chars == ValueChars::kDecimal) end = ExponentEnd(line, end);
    return Match{start, end - start};
  }
  return std::nullopt;
}

// Looks at the first occurrence only. A key that ends the line gives an empty view, which differs
// from nothing.
std::optional<std::string_view> RestAfter(std::string_view line, std::string_view key) {
  size_t hit = line.find(key);
  if (hit == std::string_view::npos) return std::nullopt;
  return line.substr(hit + key.size());
}

std::optional<Match> FindDigitsBetween(std::string_view line, std::string_view open, std::string_view close) {
  for (size_t hit = line.find(open); hit != std::string_view::npos; hit = line.find(open, hit + 1)) {
    size_t start = hit + open.size();
    size_t end = DigitRunEnd(line, start);
    // \d+ is greedy and `close` never begins with a digit, so the longest
    // run is the only candidate for this occurrence.
    if (end > start && line.substr(end, close.size()) == close) return Match{start, end - start};
  }
  return std::nullopt;
}

std::optional<Match> FindIndexedKey(std::string_view line, std::string_view name) {
  for (size_t hit = line.find(name); hit != std::string_view::npos; hit = line.find(name, hit + 1)) {
    size_t open = hit + name.size();
    if (open >= line.size() || line[open] != '(') continue;
    size_t end = DigitRunEnd(line, open + 1);
    if (end == open + 1) continue;
    // The match runs from the name through the equals sign: "Skin(12)=" at the start of a line
    // gives position 0 and length 9.
    if (line.substr(end, 2) == ")=") return Match{hit, end + 2 - hit};
  }
  return std::nullopt;
}

// The match covers `word` alone, so replacing it leaves `next` in the line.
std::optional<Match> FindFollowedBy(std::string_view line, std::string_view word, std::string_view next) {
  std::string joined;
  joined.reserve(word.size() + next.size());
  joined.append(word).append(next);
  size_t hit = line.find(joined);
  if (hit == std::string_view::npos) return std::nullopt;
  return Match{hit, word.size()};
}

// Reaches to the last apostrophe of the line, not the nearest, so later quoted text is included;
// "Class''" with nothing between also matches.
std::optional<Match> FindClassReference(std::string_view line) {
  constexpr std::string_view kOpen = "Class'";
  size_t start = line.find(kOpen);
  if (start == std::string_view::npos) return std::nullopt;
  size_t last_quote = line.rfind('\'');
  // The opening apostrophe belongs to "Class'"; ".*'" needs another one.
  if (last_quote < start + kOpen.size()) return std::nullopt;
  return Match{start, last_quote + 1 - start};
}

// `match` must lie within `line`, or the size computed for the reserve and the substr calls go
// wrong.
std::string ReplaceMatch(std::string_view line, Match match, std::string_view replacement) {
  std::string out;
  out.reserve(line.size() - match.len + replacement.size());
  out.append(line.substr(0, match.pos));
  out.append(replacement);
  out.append(line.substr(match.end()));
  return out;
}

// `from` may be just the beginning of a longer name, whose remainder stays: renaming "Light" to
// "Lamp" turns "Class=LightX" into "Class=LampX".
std::optional<std::string> RenameClass(std::string_view line, std::string_view from, std::string_view to) {
  return RenameAfterClassKey(line, from, to, [](size_t end) { return end; });
}

std::optional<std::string> RenameClassWithContinuation(std::string_view line, std::string_view from,
                                                       std::string_view to) {
  // Word characters after `from` join the match, so "Class=LightX" becomes "Class=Lamp" in the
  // same renaming.
  return RenameAfterClassKey(line, from, to, [line](size_t end) {
    while (end < line.size() && IsWordChar(line[end])) ++end;
    return end;
  });
}

std::optional<std::string> RenameReference(std::string_view line, std::string_view from,
                                           std::string_view to) {
  std::string out;
  size_t copied = 0;
  bool changed = false;
  for (size_t hit = line.find(from); hit != std::string_view::npos;) {
    size_t end = hit + from.size();
    // Both neighbours are required, so in "=Light'MyLevel.Light0'" only the first "Light" is
    // replaced and the object's name stays.
    if (PrecededBy(line, hit, "=") && end < line.size() && line[end] == '\'') {
      out.append(line.substr(copied, hit - copied));
      out.append(to);
      copied = end;
      changed = true;
      hit = line.find(from, end);
    } else {
      hit = line.find(from, hit + 1);
    }
  }
  if (!changed) return std::nullopt;
  out.append(line.substr(copied));
  return out;
}

std::string RemoveDoubleQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '"') out.push_back(c);
  }
  return out;
}

}  // namespace t3d
