// Maps given as lines (LoadLines, the library's ConvertMapLines) rather
// than as text. A caller that splits a map on line feeds alone hands over
// lines that keep a CR, and a line may hold a lone CR or U+2028 of its own:
// each stays one line, and its value runs to the line's end. Every way the
// converter can take such lines must convert them as the plain walk does:
// no text search before the lightning links, no thread.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "t3dconv/t3dconv.h"
#include "test_support.h"

namespace t3d {
namespace {

using Lines = std::vector<std::string>;

// The ways to convert, each of which must give the plain walk's result.
struct Way {
  const char* name;
  Tuning tuning;
};

Tuning WithThreads(bool threads) {
  Tuning tuning;
  tuning.threads = threads;
  tuning.thread_min_bytes = 0;
  return tuning;
}

const Way kWays[] = {
    {"searching the text first", WithThreads(false)},
    {"searching the text first, with threads", WithThreads(true)},
};

std::string ConvertGiven(const Lines& input, const Tuning& tuning) {
  Converter converter({}, tuning);
  try {
    converter.LoadLines(input);
    converter.parseT3D();
  } catch (const ConversionError& error) {
    return "error at " + std::to_string(error.line()) + ": " + error.what();
  }
  return converter.OutputText();
}

void ExpectEveryWayAsThePlainWalk(const Lines& input, const std::string& what) {
  const std::string want = ConvertGiven(input, PlainTuning());
  for (const Way& way : kWays) EXPECT_EQ(ConvertGiven(input, way.tuning), want) << what << ", " << way.name;
}

// A light and an ambient sound whose tags end in what a line can hold
// besides its text; the lightning actors record the same values, so both
// link.
TEST(GivenLines, TagsEndingInATerminatorOfTheirOwnLink) {
  const struct {
    const char* name;
    std::string end;
  } ends[] = {
      {"a kept CR", "\r"},
      {"a lone CR inside", "\rRain"},
      {"U+2028 inside", "\u2028Rain"},
      {"U+2029 at the end", "\u2029"},
      {"CR LF kept whole", "\r\n"},
  };
  for (const auto& end : ends) {
    const std::string storm = "Storm" + end.end;
    const std::string rumble = "Rumble" + end.end;
    // Enough unlinked marks in front that a search by hashes would be
    // asked too.
    Lines input = {"Begin Map"};
    for (int n = 0; n < 40; ++n)
      input.insert(input.end(), {"Begin Actor Class=Light Name=Other", "    Tag=Other", "End Actor"});
    input.insert(
        input.end(),
        {"Begin Actor Class=Lightning Name=Lightning0", "    LightTag=" + storm, "End Actor",
         "Begin Actor Class=RandomLightning Name=RandomLightning0", "    Event=" + rumble, "End Actor",
         "Begin Actor Class=Light Name=Light0", "    Tag=" + storm, "End Actor",
         "Begin Actor Class=DynamicAmbientSound Name=Sound0", "    Tag=" + rumble, "End Actor", "End Map"});
    const std::string want = ConvertGiven(input, PlainTuning());
    EXPECT_NE(want.find("Class=DistanceLightning Name=Light0"), std::string::npos) << end.name;
    EXPECT_NE(want.find("maxReCheckTime=7.000000"), std::string::npos) << end.name;
    ExpectEveryWayAsThePlainWalk(input, end.name);
  }
}

// The library's entry point for lines gives the same links.
TEST(GivenLines, ConvertMapLinesLinksATagThatKeepsItsCr) {
  const Lines input = {"Begin Map",
                       "Begin Actor Class=Lightning Name=Lightning0\r",
                       "    LightTag=Storm\r",
                       "End Actor\r",
                       "Begin Actor Class=Light Name=Light0\r",
                       "    Tag=Storm\r",
                       "End Actor\r",
                       "End Map\r"};
  const t3dconv::Result result = t3dconv::ConvertMapLines(input);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(testing::OutputLines(result).at(6), "Begin Actor Class=DistanceLightning Name=Light0\r");
}

// Random maps of the lines the links read, with values that end in
// terminators or not, given as lines: every way agrees with the plain walk.
TEST(GivenLines, RandomLinkingMapsConvertAsThePlainWalk) {
  const std::string values[] = {"A", "A\r", "B\rA", "A\u2028", "B", "A\r\n"};
  const std::string kinds[] = {"Light", "DynamicAmbientSound", "Lightning", "RandomLightning", "Trigger"};
  std::mt19937 random(38);
  for (int map = 0; map < 300; ++map) {
    Lines input = {"Begin Map"};
    const int actors = 1 + static_cast<int>(random() % 12);
    for (int a = 0; a < actors; ++a) {
      const std::string& kind = kinds[random() % std::size(kinds)];
      const std::string& value = values[random() % std::size(values)];
      input.push_back("Begin Actor Class=" + kind + " Name=" + kind + std::to_string(a));
      if (kind == "Lightning") input.push_back("    LightTag=" + value);
      if (kind == "RandomLightning") input.push_back("    Event=" + value);
      if (random() % 3 != 0) input.push_back("    Tag=" + values[random() % std::size(values)]);
      if (random() % 4 != 0) input.push_back("End Actor");
    }
    ExpectEveryWayAsThePlainWalk(input, "map " + std::to_string(map));
  }
}

}  // namespace
}  // namespace t3d
