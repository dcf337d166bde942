#include "converter/rule_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "converter/rule_table.h"
#include "converter/scan_paths.h"
#include "converter/text_lines.h"

namespace t3d {
namespace {

std::string RuleText(const Rule* rule) { return rule ? std::string(rule->contains) : "<none>"; }

using testing::AvailablePaths;
using testing::PathCase;

// The definition of the search: try every rule in table order.
const Rule* FirstRuleByTrying(std::string_view line) {
  for (const Rule& rule : Rules()) {
    if (line.find(rule.contains) != std::string_view::npos) return &rule;
  }
  return nullptr;
}

TEST(FindRule, FirstRuleInTableOrderWins) {
  struct Case {
    const char* line;
    const char* want;  // the text of the rule that applies
  } cases[] = {
      {"Begin Actor Class=WOTZoneInfo Name=WOTZoneInfo0", "WOTZoneInfo"},
      {"Begin Actor Class=WotPathNode Name=WotPathNode3", "Actor Class=WotPathNode"},
      {"    Paths(0)=WotPathNode'MyLevel.WotPathNode3'", "WotPathNode"},
      {"Begin Actor Class=SkullTorchWithout Name=S", "Actor Class=SkullTorchWith"},
      {"Begin Actor Class=Skull Name=Skull0", "Actor Class=Skull "},
      {"Begin Actor Class=Skulls Name=Skull0", "Actor Class="},
      {"Begin Actor Class=HangingLightChain Name=H", "Actor Class=HangingLightChain"},
      {"Begin Actor Class=HangingLight Name=H", "Actor Class=HangingLight"},
      {"Begin Actor Class=LightningBolt Name=L", "Actor Class=Lightning"},
      {"Begin Actor Class=UncommonAngrealSpawnPool Name=U", "Actor Class=UncommonAngrealSpawnPool"},
      // Tests are case-sensitive: "Uncommon..." does not hold "Common...".
      {"    Owner=UncommonAngrealSpawnPool'MyLevel.U0'", "UncommonAngrealSpawnPool"},
      {"Begin Actor Class=Light Name=AndilayRoot2", "AndilayRoot"},
      {"Begin Polygon Texture=WotPathNodeTex Flags=8192", "WotPathNode"},
      {"Begin Polygon Texture=Wall Flags=8192", "Begin Polygon"},
      {"Begin Actor Class=Brush Name=Brush0", "Actor Class="},
      {"             Vertex   +00128.000000,+00128.000000,-00128.000000", "<none>"},
      {"Begin Actor Class=candle Name=candle0", "Actor Class=candle"},
      {"", "<none>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RuleText(FindRule(c.line)), c.want) << c.line;
  }
}

TEST(FindRule, AgreesWithTryingEveryRuleInOrder) {
  // Lines built from pieces of rule texts, so that near misses, overlaps and
  // several matches on one line all occur.
  std::vector<std::string> pieces;
  for (const Rule& rule : Rules()) {
    pieces.emplace_back(rule.contains);
    pieces.emplace_back(rule.contains.substr(0, rule.contains.size() / 2));
    pieces.emplace_back(rule.contains.substr(rule.contains.size() / 2));
  }
  pieces.insert(pieces.end(), {" ", "=", "'", "Flags=8", "Actor ", "Class=", "A", "B"});
  for (const PathCase& p : AvailablePaths()) {
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
      std::string line;
      for (size_t k = 0, count = random() % 6; k < count; ++k) line += pieces[random() % pieces.size()];
      const Rule* want = FirstRuleByTrying(line);
      ASSERT_EQ(FindRule(line, p.path), want) << p.name << ": " << line;
      // The library's own plain search, which benchmarks and the fuzzer compare against.
      ASSERT_EQ(FindRuleByScanning(line), want) << line;
    }
  }
}

// A random map text of rule texts, pieces of them and line terminators of
// every kind.
std::string RandomMapText(std::mt19937& random) {
  static const std::vector<std::string> pieces = [] {
    std::vector<std::string> built;
    for (const Rule& rule : Rules()) {
      built.emplace_back(rule.contains);
      built.emplace_back(rule.contains.substr(1));
      built.emplace_back(rule.contains.substr(0, rule.contains.size() - 1));
    }
    built.insert(built.end(), {" ", "=", "    Vertex +0001.0,-0002.0", "Actor ", "Class=", "A", "\xE2\x80"});
    return built;
  }();
  const char* terminators[] = {"\n", "\r", "\r\n", "\xE2\x80\xA8", "\xE2\x80\xA9"};
  std::string text;
  for (size_t line = 0, lines = random() % 40; line < lines; ++line) {
    for (size_t k = 0, count = random() % 5; k < count; ++k) text += pieces[random() % pieces.size()];
    text += terminators[random() % 5];
  }
  return text;
}

TEST(FindRuleLines, WholeTextScanAgreesLineByLine) {
  for (const PathCase& p : AvailablePaths()) {
    std::mt19937 random(11);
    for (int map = 0; map < 300; ++map) {
      const std::string text = RandomMapText(random);
      LineViews lines = SplitLines(text);
      RuleLines found = FindRuleLines(text, lines, p.path);
      size_t next = 0;
      for (size_t i = 0; i < lines.size(); ++i) {
        const Rule* want = FirstRuleByTrying(lines[i]);
        const Rule* got = next < found.size() && found[next].index == i ? found[next++].rule : nullptr;
        ASSERT_EQ(got, want) << p.name << ": " << lines[i];
      }
      ASSERT_EQ(next, found.size()) << p.name;
    }
  }
}

// Views must agree as views: the same bytes of the same text.
bool SameView(std::string_view a, std::string_view b) { return a.data() == b.data() && a.size() == b.size(); }

// `split_size` 1 makes the walk split every text that has a line feed
// past its middle with something after it; `room` empty views must come
// before the lines.
void ExpectScanMapAgreesWithTwoSteps(const std::string& text, const PathCase& p, size_t split_size,
                                     size_t room = 0) {
  const ScannedMap got = ScanMap(text, p.path, split_size, room);
  const LineViews lines = SplitLines(text);
  const RuleLines rules = FindRuleLines(text, lines, ScanPath::kPlain);
  ASSERT_EQ(got.room, room);
  ASSERT_EQ(got.lines.size(), room + lines.size()) << p.name << ": " << ::testing::PrintToString(text);
  for (size_t i = 0; i < room; ++i) ASSERT_TRUE(got.lines[i].empty());
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_TRUE(SameView(got.lines[room + i], lines[i]))
        << p.name << ": line " << i << " of " << ::testing::PrintToString(text);
  }
  // What the walk says is ASCII is, and a walk that looks at every byte
  // (the vector one) finds all of an ASCII text so, but for a terminator at
  // its end, which it leaves out.
  const size_t first_non_ascii = static_cast<size_t>(
      std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
      text.begin());
  ASSERT_LE(got.ascii_end, first_non_ascii) << p.name << ": " << ::testing::PrintToString(text);
  if (ResolveScanPath(p.path) == ScanPath::kAvx2 && first_non_ascii == text.size()) {
    ASSERT_EQ(got.ascii_end, text.size() - TrailingTerminatorLength(text))
        << p.name << ": " << ::testing::PrintToString(text);
  }
  ASSERT_EQ(got.rules.size(), rules.size()) << p.name << ": " << ::testing::PrintToString(text);
  for (size_t i = 0; i < rules.size(); ++i) {
    ASSERT_EQ(got.rules[i].index, rules[i].index) << p.name << ": " << ::testing::PrintToString(text);
    ASSERT_EQ(got.rules[i].rule, rules[i].rule) << p.name << ": " << ::testing::PrintToString(text);
    ASSERT_TRUE(SameView(got.rules[i].text, rules[i].text))
        << p.name << ": " << ::testing::PrintToString(text);
  }
}

TEST(ScanMap, AgreesWithSplittingThenFindingRuleLines) {
  const std::string long_line(100, 'x');
  const std::vector<std::string> texts = {
      "", "\n", "\r\n", "\r", "a", "a\n", "a\n\n", "a\n\n\n", "a\r\r\n", "\n\nBegin Polygon", "Begin Polygon",
      "Begin Polygon\r\n",
      "x\xE2\x80\xA8"
      "Begin Polygon\xE2\x80\xA9",
      "x\xE2\x80", "\xE2\x80\xA8",
      // Terminators, rule texts and CR LF pairs across a block of 32 bytes.
      std::string(31, ' ') + "\r\nBegin Actor Class=BoxyLamp Name=B\n",
      std::string(30, ' ') + "\xE2\x80\xA9" + std::string(29, ' ') + "Actor Class=Skull \rActor Class=Skull",
      long_line + "WOTZoneInfo" + long_line + "Actor Class=WOTZoneInfo\n" + long_line,
      // A rule text whose first two bytes stand on either side of a block's
      // end, and one cut off after its first byte by the end of the text.
      std::string(31, ' ') + "Begin Polygon\n" + std::string(30, ' ') + "\nWotPathNode" +
          std::string(50, ' '),
      std::string(63, ' ') + "Actor Class=BoxyLamp" + std::string(12, ' ') + "B", std::string(32, ' ') + "B",
      // Where a split walk cuts: after a CR LF pair, among empty lines, at
      // a separator, before a rule text, before the last line or its
      // terminator.
      "Begin Polygon\r\nBegin Polygon\r\n", "a\n\n\n\n\nb", "a\n\n\n\n\n\n",
      "aaaa\xE2\x80\xA8\nBegin Polygon", "aaaaaaa\n\rBegin Actor Class=BoxyLamp\n",
      std::string(40, 'x') + "\n" + std::string(40, 'y'), std::string(40, 'x') + "\n\n",
      std::string(40, 'x') + "\r\n\r\n",
      // Lines too long for a reference alone, in either half.
      std::string(65535, 'x') + "\nBegin Polygon\n" + std::string(65536, 'y') + "\n" +
          std::string(65534, 'z')};
  for (const PathCase& p : AvailablePaths()) {
    for (size_t split_size : {SIZE_MAX, size_t{1}}) {
      for (const std::string& text : texts) ExpectScanMapAgreesWithTwoSteps(text, p, split_size);
      std::mt19937 random(12);
      for (int map = 0; map < 500; ++map)
        ExpectScanMapAgreesWithTwoSteps(RandomMapText(random), p, split_size, map % 3);
    }
  }
}

}  // namespace
}  // namespace t3d
