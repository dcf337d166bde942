#include "converter/rule_scan.h"

#include <algorithm>
#include <array>
#include <future>
#include <system_error>
#include <vector>

#include "converter/large_map.h"
#include "converter/rule_table.h"
#include "converter/simd.h"
#include "converter/text_lines.h"

#if T3DCONV_HAVE_SSE2
#include <emmintrin.h>
#endif
#if T3DCONV_HAVE_AVX2
#include <immintrin.h>
#endif

namespace t3d {

namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

constexpr unsigned char kSeparatorLead = 0xE2;  // U+2028 and U+2029 begin with it

// Finds rule texts without trying every rule at every position.
//
// Rules are grouped by the first byte of their text, and the many rules that
// begin with "Actor Class=" by the first byte after it, so that a position
// is only compared with the few rules that can start there. Positions whose
// byte starts no rule at all (most of a map: blanks, digits and signs of
// brush vertices) are skipped sixteen or thirty-two bytes at a time.
class RuleIndex {
 public:
  static constexpr std::string_view kActorClass = "Actor Class=";

  RuleIndex() {
    for (size_t r = 0; r < rules_.size(); ++r) {
      std::string_view text = rules_[r].contains;
      if (text.starts_with(kActorClass) && text.size() > kActorClass.size()) {
        by_class_byte_[Byte(text[kActorClass.size()])].push_back(r);
      } else if (text == kActorClass) {
        any_class_ = r;
      } else {
        by_byte_[Byte(text[0])].push_back(r);
      }
      if (!starts_rule_[Byte(text[0])]) first_bytes_[first_byte_count_++] = Byte(text[0]);
      starts_rule_[Byte(text[0])] = true;
      AddPair(Byte(text[0]), Byte(text[1]));
    }
  }

  // Calls `fn(pos)` for every position of `text` whose byte starts some
  // rule's text, in order. The widest scan goes first and leaves the
  // remainder, shorter than its width, to the next narrower one.
  template <typename Fn>
  void ForEachCandidate(std::string_view text, ScanPath path, Fn fn) const {
    const char* data = text.data();
    const size_t size = text.size();
    size_t pos = 0;
    path = ResolveScanPath(path);
#if T3DCONV_HAVE_AVX2
    if (path == ScanPath::kAvx2) pos = ScanAvx2(data, size, fn);
#endif
#if T3DCONV_HAVE_SSE2
    if (path == ScanPath::kAvx2 || path == ScanPath::kSse2) pos = ScanSse2(data, size, pos, fn);
#endif
    for (; pos < size; ++pos) {
      if (starts_rule_[Byte(data[pos])]) fn(pos);
    }
  }

  // The first rule (lower than `best`) whose text starts at `pos`, or `best`.
  size_t BestAt(std::string_view text, size_t pos, size_t best) const {
    std::string_view rest = text.substr(pos);
    for (size_t r : by_byte_[Byte(text[pos])]) {
      if (r >= best) break;  // groups are in rule order
      if (StartsWith(rest, rules_[r].contains)) best = r;
    }
    if (text[pos] == 'A' && any_class_ < rules_.size() && StartsWith(rest, kActorClass)) {
      std::string_view cls = rest.substr(kActorClass.size());
      if (!cls.empty()) {
        for (size_t r : by_class_byte_[Byte(cls[0])]) {
          if (r >= best) break;
          if (StartsWith(cls, rules_[r].contains.substr(kActorClass.size()))) best = r;
        }
      }
      best = std::min(best, any_class_);
    }
    return best;
  }

  size_t rule_count() const { return rules_.size(); }
  const Rule* rule(size_t r) const { return &rules_[r]; }

 private:
#if T3DCONV_HAVE_SSE2
  // Sixteen bytes at a time from `pos`; returns where it stopped.
  template <typename Fn>
  size_t ScanSse2(const char* data, size_t size, size_t pos, Fn& fn) const {
    __m128i splats[kMaxRuleFirstBytes];
    for (size_t k = 0; k < first_byte_count_; ++k)
      splats[k] = _mm_set1_epi8(static_cast<char>(first_bytes_[k]));
    for (; pos + 16 <= size; pos += 16) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
      __m128i hits = _mm_setzero_si128();
      for (size_t k = 0; k < first_byte_count_; ++k)
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, splats[k]));
      for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
        fn(pos + static_cast<size_t>(__builtin_ctz(mask)));
      }
    }
    return pos;
  }
#endif

#if T3DCONV_HAVE_AVX2
  // Thirty-two bytes at a time from the start; returns where it stopped.
  template <typename Fn>
  __attribute__((target("avx2"))) size_t ScanAvx2(const char* data, size_t size, Fn& fn) const {
    __m256i splats[kMaxRuleFirstBytes];
    for (size_t k = 0; k < first_byte_count_; ++k) {
      splats[k] = _mm256_set1_epi8(static_cast<char>(first_bytes_[k]));
    }
    size_t pos = 0;
    for (; pos + 32 <= size; pos += 32) {
      __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
      __m256i hits = _mm256_setzero_si256();
      for (size_t k = 0; k < first_byte_count_; ++k) {
        hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(chunk, splats[k]));
      }
      for (auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
        fn(pos + static_cast<size_t>(__builtin_ctz(mask)));
      }
    }
    return pos;
  }
#endif

 public:
#if T3DCONV_HAVE_AVX2
  // ScanMap's one walk: each block of thirty-two bytes is compared with the
  // bytes that may begin a line terminator, and each byte and the one after
  // it go through the pair filter for rule texts; the two kinds of position
  // are taken in text order. The capitals that begin rule texts begin many
  // other words of a map, but few of those go on as a rule text does, so
  // the filter spares most of the comparisons that BestAt would make.
  //
  // The walk covers the lines that begin in [begin, end) of the text
  // without its final terminator: `begin` is where a line begins, and `end`
  // too, or the end of that text.
  __attribute__((target("avx2"))) ScannedMap ScanMapAvx2(std::string_view whole, size_t begin, size_t end,
                                                         size_t room = 0) const {
    MapCollector collector(*this, whole, begin, end, room);
    const char* data = collector.text().data();
    const size_t size = end;
    const __m256i first_low = PairTable(first_low_), first_high = PairTable(first_high_);
    const __m256i second_low = PairTable(second_low_), second_high = PairTable(second_high_);
    const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    const __m256i lead = _mm256_set1_epi8(static_cast<char>(kSeparatorLead));
    const __m256i zero = _mm256_setzero_si256();
    size_t pos = begin;
    size_t ascii_end = begin;
    // Each block needs the byte after it too.
    for (; pos + 33 <= size; pos += 32) {
      const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
      // A byte of 0x80 or more has its top bit set.
      if (pos == ascii_end && _mm256_movemask_epi8(chunk) == 0) ascii_end = pos + 32;
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos + 1));
      const __m256i ends =
          _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(chunk, lf), _mm256_cmpeq_epi8(chunk, cr)),
                          _mm256_cmpeq_epi8(chunk, lead));
      const __m256i pairs = _mm256_and_si256(PairGroups(chunk, first_low, first_high),
                                             PairGroups(next, second_low, second_high));
      const auto end_mask = static_cast<uint32_t>(_mm256_movemask_epi8(ends));
      const auto start_mask = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(pairs, zero)));
      if (start_mask == 0) {
        // Most blocks hold no candidate: their terminators need no telling
        // apart from candidates, a branch that would often go wrong.
        for (uint32_t mask = end_mask; mask != 0; mask &= mask - 1) {
          collector.Terminator(pos + static_cast<unsigned>(__builtin_ctz(mask)));
        }
        continue;
      }
      for (uint32_t mask = end_mask | start_mask; mask != 0; mask &= mask - 1) {
        const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
        if (end_mask >> bit & 1) {
          collector.Terminator(pos + bit);
        } else {
          collector.Candidate(pos + bit);
        }
      }
    }
    for (; pos < size; ++pos) {
      if (pos == ascii_end && t3d::Byte(data[pos]) < 0x80) ascii_end = pos + 1;
      collector.Byte(pos);
    }
    return collector.Finish(ascii_end);
  }

  // A table of the pair filter, once in each 128-bit lane: a shuffle looks
  // up the bytes of a lane in that lane's own copy.
  __attribute__((target("avx2"))) static __m256i PairTable(const std::array<unsigned char, 16>& entries) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data())));
  }

  // For each byte of `bytes`, the groups that the tables of its low and
  // high halves both name.
  __attribute__((target("avx2"))) static __m256i PairGroups(__m256i bytes, __m256i low, __m256i high) {
    const __m256i low_half = _mm256_set1_epi8(0x0F);
    const __m256i low_index = _mm256_and_si256(bytes, low_half);
    const __m256i high_index = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), low_half);
    return _mm256_and_si256(_mm256_shuffle_epi8(low, low_index), _mm256_shuffle_epi8(high, high_index));
  }
#endif

  // Builds a ScannedMap from the positions of a text that may end a line or
  // begin a rule text, given in text order.
  class MapCollector {
   public:
    // Collects the lines that begin in [begin, end) of text(), after
    // `room` empty views (ScanMap's room). The lists start with room for
    // lines of an ordinary length and grow by moving their pages
    // (BigVector), never by a copy, so room as for the shortest lines,
    // which would cost address space many times the map's, is not needed;
    // Finish gives back what was not used.
    MapCollector(const RuleIndex& index, std::string_view whole, size_t begin, size_t end, size_t room)
        : index_(index),
          whole_(whole),
          text_(whole.substr(0, whole.size() - TrailingTerminatorLength(whole))),
          end_(end),
          line_start_(begin),
          room_(room) {
      map_.lines.reserve(room + (end - begin) / 32 + 16);
      map_.lines.resize(room);
      map_.rules.reserve((end - begin) / 64 + 16);
      map_.room = room;
    }

    // The text to walk: the whole text but for its final terminator, which
    // opens no further line.
    std::string_view text() const { return text_; }

    void Terminator(size_t pos) {
      if (pos < line_start_) return;  // the LF of a CR LF pair
      // Nearly every terminator is a line feed, which needs no call to tell.
      const size_t length = text_[pos] == '\n' ? 1 : TerminatorLength(text_, pos);
      if (length == 0) return;  // an E2 that begins some other character
      EndLine(pos);
      line_start_ = pos + length;
    }

    void Candidate(size_t pos) {
      const size_t rule = index_.BestAt(whole_, pos, index_.rule_count());
      if (rule == index_.rule_count()) return;
      const size_t line = map_.lines.size() - room_;
      if (!map_.rules.empty() && map_.rules.back().index == line) {
        if (index_.rule(rule) < map_.rules.back().rule) map_.rules.back().rule = index_.rule(rule);
      } else {
        map_.rules.push_back({line, {}, index_.rule(rule)});
      }
    }

    // A position the vector loop left over.
    void Byte(size_t pos) {
      const unsigned char byte = t3d::Byte(text_[pos]);
      if (byte == '\n' || byte == '\r' || byte == kSeparatorLead) {
        Terminator(pos);
      } else if (index_.starts_rule_[byte]) {
        Candidate(pos);
      }
    }

    // A stretch that stops short of the end of the text stops where a line
    // begins, so only the last one can hold a line without a terminator.
    ScannedMap Finish(size_t ascii_end) {
      if (end_ == text_.size() && line_start_ < end_) EndLine(end_);
      map_.ascii_end = ascii_end;
      map_.lines.shrink_to_fit();
      map_.rules.shrink_to_fit();
      return std::move(map_);
    }

   private:
    // The line in hand ends at `end`; a rule found in it learns its text.
    void EndLine(size_t end) {
      const std::string_view line = text_.substr(line_start_, end - line_start_);
      if (!map_.rules.empty() && map_.rules.back().index == map_.lines.size() - room_) {
        map_.rules.back().text = line;
      }
      map_.lines.push_back(map_.long_lines.Refer(line));
    }

    const RuleIndex& index_;
    std::string_view whole_;
    std::string_view text_;
    ScannedMap map_;
    size_t end_;
    size_t line_start_;
    size_t room_;
  };

 private:
  // Most candidates differ from the rule text in their second byte; test
  // that before calling on a full comparison.
  static bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && (prefix.size() < 2 || text[1] == prefix[1]) &&
           text.starts_with(prefix);
  }

  // The pair filter of ScanMapAvx2. Rule texts are grouped by their first
  // byte, group k owning bit k; a table entry holds the bits of the groups
  // whose first (or second) byte has that low (or high) half. A position
  // whose byte and the byte after it both carry some common bit may start
  // a rule text: the two halves of each byte are looked up separately, so
  // the filter lets some other pairs through as well, but never stops a
  // rule text.
  void AddPair(unsigned char first, unsigned char second) {
    const auto group =
        static_cast<size_t>(std::find(first_bytes_.begin(), first_bytes_.begin() + first_byte_count_, first) -
                            first_bytes_.begin());
    const auto bit = static_cast<unsigned char>(1u << group);
    first_low_[first & 0x0F] |= bit;
    first_high_[first >> 4] |= bit;
    second_low_[second & 0x0F] |= bit;
    second_high_[second >> 4] |= bit;
  }

  // The table, read through Rules(): a rule is known by its place in it,
  // and the number of rules stands for none.
  std::span<const Rule> rules_ = Rules();
  std::array<unsigned char, 16> first_low_{};
  std::array<unsigned char, 16> first_high_{};
  std::array<unsigned char, 16> second_low_{};
  std::array<unsigned char, 16> second_high_{};
  std::array<std::vector<size_t>, 256> by_byte_;
  std::array<std::vector<size_t>, 256> by_class_byte_;
  std::array<bool, 256> starts_rule_{};
  std::array<unsigned char, kMaxRuleFirstBytes> first_bytes_{};
  size_t first_byte_count_ = 0;
  size_t any_class_ = rules_.size();  // the rule "Actor Class=" itself
};

const RuleIndex& Index() {
  static const RuleIndex index;
  return index;
}

}  // namespace

const Rule* FindRule(std::string_view line, ScanPath path) {
  const RuleIndex& index = Index();
  size_t best = index.rule_count();
  index.ForEachCandidate(line, path, [&](size_t pos) { best = index.BestAt(line, pos, best); });
  return best < index.rule_count() ? index.rule(best) : nullptr;
}

namespace {

const char* End(std::string_view line) { return line.data() + line.size(); }

// FindRuleLines for lines held as views or as references.
template <typename Line>
RuleLines FindRuleLinesOf(std::string_view text, std::span<const Line> lines, ScanPath path) {
  const RuleIndex& index = Index();
  RuleLines found;
  // Room for every line: growing would copy the list and fault its pages
  // in one by one, while room reserved and never used costs no memory.
  found.reserve(lines.size());
  size_t line = 0;
  index.ForEachCandidate(text, path, [&](size_t pos) {
    size_t rule = index.BestAt(text, pos, index.rule_count());
    if (rule == index.rule_count()) return;
    // Candidates come in text order, and so do the lines.
    const char* at = text.data() + pos;
    while (line < lines.size() && End(lines[line]) <= at) ++line;
    if (line == lines.size() || at < std::string_view(lines[line]).data()) return;  // not inside a line
    if (!found.empty() && found.back().index == line) {
      if (index.rule(rule) < found.back().rule) found.back().rule = index.rule(rule);
    } else {
      found.push_back({line, lines[line], index.rule(rule)});
    }
  });
  found.shrink_to_fit();
  return found;
}

}  // namespace

RuleLines FindRuleLines(std::string_view text, std::span<const std::string_view> lines, ScanPath path) {
  return FindRuleLinesOf(text, lines, path);
}

RuleLines FindRuleLines(std::string_view text, std::span<const LineRef> lines, ScanPath path) {
  return FindRuleLinesOf(text, lines, path);
}

ScannedMap ScanMap(std::string_view text, ScanPath path, size_t split_size, size_t room) {
#if T3DCONV_HAVE_AVX2
  if (ResolveScanPath(path) == ScanPath::kAvx2) {
    const RuleIndex& index = Index();
    const size_t walked = text.size() - TrailingTerminatorLength(text);
    // The second half begins after the first line feed past the middle: a
    // line feed always ends a line (alone or after a carriage return) and
    // is never part of a longer character. Without one, or with nothing
    // after it, the text is walked whole.
    const size_t feed = walked >= split_size ? text.find('\n', walked / 2) : std::string_view::npos;
    if (feed == std::string_view::npos || feed + 1 >= walked) return index.ScanMapAvx2(text, 0, walked, room);
    std::future<ScannedMap> second_half =
        StartBeside([&] { return index.ScanMapAvx2(text, feed + 1, walked); });
    if (!second_half.valid()) return index.ScanMapAvx2(text, 0, walked, room);  // no thread to be had
    ScannedMap map = index.ScanMapAvx2(text, 0, feed + 1, room);
    ScannedMap second = second_half.get();
    // Each half holds just its own lines now; the first grows by moving
    // its pages, not by a copy, and the second gives its pages back as they
    // are copied over, so that its lists are not held twice.
    const size_t lines_before = map.lines.size() - room;
    map.lines.AppendFrom(second.lines);
    map.long_lines.TakeFrom(second.long_lines);
    for (RuleLine& rule : second.rules) rule.index += lines_before;
    map.rules.AppendFrom(second.rules);
    if (map.ascii_end == feed + 1) map.ascii_end = second.ascii_end;
    return map;
  }
#else
  (void)split_size;
#endif
  ScannedMap map;
  map.lines.reserve(room + text.size() / 32 + 16);
  map.lines.resize(room);
  LineSplitter splitter(text);
  for (std::string_view line; splitter.Next(line);) map.lines.push_back(map.long_lines.Refer(line));
  map.lines.shrink_to_fit();
  map.rules =
      FindRuleLines(text, std::span<const LineRef>(map.lines.data() + room, map.lines.size() - room), path);
  map.room = room;
  return map;
}

}  // namespace t3d
