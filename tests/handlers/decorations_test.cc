/*
 * Checks the seven handlers that turn decoration actors into other classes and adjust their scale,
 * rotation and collision lines to suit. Most tests go through Fix, which wraps property lines in a
 * block, calls one handler on the opening line and returns the whole buffer. A property that is
 * present is rewritten in place, and one that is missing gets a default line directly below the
 * opening. The stacked-lamp and bad-value tests convert whole maps instead, because they depend on
 * several actors in one run.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/numbers.h"
#include "test_support.h"

namespace t3d {
namespace {

using testing::Convert;
using testing::Loaded;
using testing::Map;

using Handler = void (Converter::*)(size_t);

// Lets one table mix handlers: each is a pointer to a Converter member function, called on the
// index of the opening line. The name serves failure messages only.
struct Decoration {
  const char* name;
  Handler handler;
  const char* opening;  // a source opening line
};

const Decoration kBoxyLamp{"BoxyLamp", &Converter::HandleBoxyLamp,
                           "Begin Actor Class=BoxyLamp Name=BoxyLamp0"};
const Decoration kGothicLamp{"GothicLamp", &Converter::HandleGothicLamp,
                             "Begin Actor Class=GothicLamp Name=GothicLamp0"};
// This handler also accepts SkullTorchWithout, which other tests supply as their own opening line.
const Decoration kSkullTorch{"SkullTorch", &Converter::HandleSkullTorch,
                             "Begin Actor Class=SkullTorchWith Name=SkullTorchWith0"};
const Decoration kCandleStandA{"CandleStandA", &Converter::HandleCandleStandA,
                               "Begin Actor Class=CandleStandA Name=CandleStandA0"};
const Decoration kMordethStatue{"MordethStatue", &Converter::HandleMordethStatue,
                                "Begin Actor Class=MordethStatue Name=MordethStatue0"};
const Decoration kBarrelTap{"BarrelTap", &Converter::HandleBarrelTap,
                            "Begin Actor Class=BarrelTap Name=BarrelTap0"};
const Decoration kAndilayRoot{"AndilayRoot", &Converter::HandleAndilayRoot,
                              "Begin Actor Class=AndilayRoot Name=AndilayRoot0"};

// Runs the decoration's handler on a block made of its opening line, the
// given property lines and a closing line; returns the whole buffer.
std::vector<std::string> Fix(const Decoration& decoration, std::vector<std::string> properties,
                             int64_t* inserted = nullptr) {
  // Added at the front so that the opening line has index 0, the one passed to the handler. The
  // list is a copy, so the caller's stays unchanged.
  properties.insert(properties.begin(), decoration.opening);
  properties.push_back("End Actor");
  Loaded map(properties);
  (map.converter.*decoration.handler)(0);
  // The buffer is new, so this is the number of default lines that this one call put in.
  if (inserted) *inserted = map.converter.lineOffset;
  return map.Lines();
}

TEST(Decorations, WorkedExamples) {
  // The lamp lacks only LightType, so one default goes in below the opening. Its yaw is turned by
  // 32768, 16384 becoming 49152, and its scale is halved. The statue lacks only Rotation, and its
  // scale is divided by three, 1.5 becoming 0.5. Location passes through in both.
  int64_t inserted = 0;
  EXPECT_EQ(Fix(kBoxyLamp,
                {"    Location=(X=1.000000,Y=2.000000,Z=3.000000)", "    Rotation=(Pitch=0,Yaw=16384,Roll=0)",
                 "    DrawScale=1.500000"},
                &inserted),
            (std::vector<std::string>{"Begin Actor Class=Lantern Name=BoxyLamp0", "    LightType=LT_None",
                                      "    Location=(X=1.000000,Y=2.000000,Z=3.000000)",
                                      "    Rotation=(Pitch=0,Yaw=49152,Roll=0)", "    DrawScale=0.75",
                                      "End Actor"}));
  EXPECT_EQ(inserted, 1);

  EXPECT_EQ(Fix(kMordethStatue, {"    Location=(X=1.000000)", "    DrawScale=1.500000"}, &inserted),
            (std::vector<std::string>{"Begin Actor Class=MonkStatue Name=MordethStatue0",
                                      "    Rotation=(Yaw=16384)", "    Location=(X=1.000000)",
                                      "    DrawScale=0.5", "End Actor"}));
  EXPECT_EQ(inserted, 1);
}

TEST(Decorations, ScaledValuesInShortFloatForm) {
  // The factors are 0.5 for BoxyLamp, 0.7 for GothicLamp, 0.6 for SkullTorch, 0.81 for
  // CandleStandA, a third for MordethStatue and 0.8 for AndilayRoot. Results have at most six
  // significant digits and no trailing zeros, and change to exponent form below 0.0001 or from a
  // million up: 2800000 halved is 1.4e+06, while 1e5 halved is 50000.
  struct Case {
    const Decoration& decoration;
    const char* value;
    const char* want;
  } cases[] = {
      {kBoxyLamp, "1.500000", "0.75"},
      {kBoxyLamp, "2.000000", "1"},
      {kBoxyLamp, "2800000", "1.4e+06"},
      {kBoxyLamp, ".5", "0.25"},
      {kBoxyLamp, "3.", "1.5"},
      {kBoxyLamp, "0.000000", "0"},
      {kGothicLamp, "1.000000", "0.7"},
      {kGothicLamp, "0.000100", "7e-05"},
      {kSkullTorch, "1.000000", "0.6"},
      {kCandleStandA, "0.500000", "0.405"},
      {kCandleStandA, "1.000000", "0.81"},
      {kMordethStatue, "3.000000", "1"},
      {kMordethStatue, "1.000000", "0.333333"},
      {kMordethStatue, "0.500000", "0.166667"},
      {kAndilayRoot, "1.250000", "1"},
      {kAndilayRoot, "0.500000", "0.4"},
      // Multiplied in double by the double nearest the factor, then
      // narrowed; multiplying in float gives 0.100012, 1.00007, 0.0101048.
      {kGothicLamp, "0.142875", "0.100013"},
      {kSkullTorch, "1.666775", "1.00006"},
      {kCandleStandA, "0.012475", "0.0101047"},
      // An exponent is read and replaced with the value; an "e" without
      // digits after it is not part of the value and stays.
      {kBoxyLamp, "1e5", "50000"},
      {kMordethStatue, "5.64503e-05", "1.88168e-05"},
      {kGothicLamp, "7E-5", "4.9e-05"},
      {kAndilayRoot, "1.25e+1", "10"},
      {kBoxyLamp, "1.5e", "0.75e"},
      {kBoxyLamp, "1.5e-x", "0.75e-x"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out = Fix(c.decoration, {std::string("    DrawScale=") + c.value});
    // The line above End Actor is the given one however many defaults were added, since those go
    // in directly below the opening.
    EXPECT_EQ(out[out.size() - 2], std::string("    DrawScale=") + c.want)
        << c.decoration.name << " " << c.value;
  }
}

TEST(Decorations, RotationValues) {
  // BoxyLamp adds 32768 to Yaw, CandleStandA 8192 and MordethStatue 16384, while BarrelTap adds
  // 16384 to Roll. If the component is missing, it is inserted right after the parenthesis with
  // that amount as its value. "+16" is not read as a number, so that line gains a second Yaw. Only
  // the first Yaw of a line is changed, and without "Rotation=(" in exactly that form the line
  // stays as it is. The search also matches inside "DesiredRotation=(".
  struct Case {
    const Decoration& decoration;
    const char* line;
    const char* want;
  } cases[] = {
      {kBoxyLamp, "    Rotation=(Yaw=40000)", "    Rotation=(Yaw=72768)"},  // not reduced to one turn
      {kBoxyLamp, "    Rotation=(Yaw=-32768)", "    Rotation=(Yaw=0)"},
      {kBoxyLamp, "    Rotation=(Pitch=-5,Yaw=00016)", "    Rotation=(Pitch=-5,Yaw=32784)"},
      {kBoxyLamp, "    Rotation=(Yaw=+16)", "    Rotation=(Yaw=32768,Yaw=+16)"},
      {kBoxyLamp, "    Rotation=(Yaw=2147483647)", "    Rotation=(Yaw=-2147450881)"},  // wraps
      {kBoxyLamp, "    Rotation=(Pitch=1,Roll=2)", "    Rotation=(Yaw=32768,Pitch=1,Roll=2)"},
      {kBoxyLamp, "    Rotation=()", "    Rotation=(Yaw=32768,)"},
      {kBoxyLamp, "    Rotation=(Yaw=1,Yaw=2)", "    Rotation=(Yaw=32769,Yaw=2)"},
      {kBoxyLamp, "    DesiredRotation=(Yaw=1)", "    DesiredRotation=(Yaw=32769)"},
      {kBoxyLamp, "    Rotation=None", "    Rotation=None"},
      {kBoxyLamp, "    Rotation= (Pitch=1)", "    Rotation= (Pitch=1)"},
      {kCandleStandA, "    Rotation=(Yaw=-8192)", "    Rotation=(Yaw=0)"},
      {kCandleStandA, "    Rotation=(Roll=3)", "    Rotation=(Yaw=8192,Roll=3)"},
      {kMordethStatue, "    Rotation=(Pitch=0,Yaw=49152,Roll=0)", "    Rotation=(Pitch=0,Yaw=65536,Roll=0)"},
      {kBarrelTap, "    Rotation=(Pitch=7,Roll=49152)", "    Rotation=(Pitch=7,Roll=65536)"},
      {kBarrelTap, "    Rotation=(Yaw=100)", "    Rotation=(Roll=16384,Yaw=100)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out = Fix(c.decoration, {c.line});
    EXPECT_EQ(out[out.size() - 2], c.want) << c.decoration.name << " " << c.line;
  }
}

TEST(Decorations, DefaultLinesAndClassRenames) {
  // Each block holds nothing but its opening and closing lines, so every default of the handler
  // must appear. Defaults are fixed text with six decimals, unlike computed scales: "0.500000"
  // here, but "0.5" for a scale worked out from the input. They need not equal the factor either,
  // as GothicLamp scales by 0.7 but defaults to 0.810000.
  struct Case {
    const Decoration& decoration;
    const char* opening;
    std::vector<std::string> want;  // the block afterwards, closing line left out
  } cases[] = {
      {kBoxyLamp,
       "Begin Actor Class=BoxyLamp Name=BoxyLamp3",
       {"Begin Actor Class=Lantern Name=BoxyLamp3", "    LightType=LT_None", "    DrawScale=0.500000",
        "    Rotation=(Yaw=32768)"}},
      {kGothicLamp,
       "Begin Actor Class=GothicLamp Name=GothicLamp3",
       {"Begin Actor Class=Sconce Name=GothicLamp3", "    DrawScale=0.810000"}},
      {kSkullTorch,
       "Begin Actor Class=SkullTorchWithout Name=SkullTorchWithout3",
       {"Begin Actor Class=Sconce Name=SkullTorchWithout3", "    DrawScale=0.810000"}},
      {kSkullTorch,
       "Begin Actor Class=SkullTorchWith Name=SkullTorchWith3",
       {"Begin Actor Class=Sconce Name=SkullTorchWith3", "    DrawScale=0.810000"}},
      {kCandleStandA,
       "Begin Actor Class=CandleStandA Name=CandleStandA3",
       {"Begin Actor Class=Lamp1 Name=CandleStandA3", "    bBlockPlayers=True", "    bBlockActors=True",
        "    CollisionRadius=8.000000", "    CollisionHeight=62.000000", "    Rotation=(Yaw=8192)",
        "    DrawScale=0.810000"}},
      {kMordethStatue,
       "Begin Actor Class=MordethStatue2_b Name=MordethStatue2_b0",
       {"Begin Actor Class=MonkStatue Name=MordethStatue2_b0", "    DrawScale=0.333333",
        "    Rotation=(Yaw=16384)"}},
      // Only the statue's pattern swallows a continuation of the name.
      {kBarrelTap,
       "Begin Actor Class=BarrelTap2 Name=BarrelTap0",
       {"Begin Actor Class=Barrel2 Name=BarrelTap0", "    Rotation=(Roll=16384)"}},
      {kAndilayRoot,
       "Begin Actor Class=AndilayRoot Name=AndilayRoot3",
       {"Begin Actor Class=NaliFruit Name=AndilayRoot3", "    DrawScale=0.800000"}},
  };
  for (const Case& c : cases) {
    // Built directly and not through Fix, because the opening line comes from the case, with class
    // variants such as MordethStatue2_b.
    Loaded map({c.opening, "End Actor"});
    (map.converter.*c.decoration.handler)(0);
    std::vector<std::string> want = c.want;
    want.push_back("End Actor");
    EXPECT_EQ(map.Lines(), want) << c.opening;
    // The block began with two lines, so all lines beyond those were inserted. BoxyLamp ends with
    // five, which makes the offset 3.
    EXPECT_EQ(map.converter.lineOffset, static_cast<int64_t>(want.size()) - 2) << c.opening;
  }
}

// Which lines each handler rewrites, and which properties count as found,
// is where the handlers differ most.
TEST(Decorations, ScanControl) {
  // Each case shows two things at once. Lines left unchanged further down tell where the scan
  // stopped, and a default line that is present or absent tells whether the property counted as
  // found. With a scale of -1.5, BoxyLamp adds no default, so the negative value counted. With -1,
  // MordethStatue adds 0.333333, so there it did not.
  struct Case {
    const char* what;
    const Decoration& decoration;
    // The order matters. In the first BoxyLamp case line one supplies the light type and line two
    // both other properties, so lines three and four are left alone.
    std::vector<std::string> properties;
    // CandleStandA applies one rule per line. In "DrawScale=1 Rotation=(Yaw=0)" the scale rule
    // claims the line and the rotation stays 0, so unless another line holds a rotation, a default
    // Yaw=8192 is added. A single collision line, here CollisionRadius, is enough to hold back all
    // four collision defaults.
    std::vector<std::string> want;  // the block afterwards, opening and closing lines left out
  } cases[] = {
      {"BoxyLamp tries every rule on a line and stops once all three are found",
       kBoxyLamp,
       {"    LightType=LT_Steady", "    Rotation=(Yaw=0) DrawScale=4", "    Rotation=(Yaw=0)",
        "    DrawScale=4"},
       {"    LightType=LT_Steady", "    Rotation=(Yaw=32768) DrawScale=2", "    Rotation=(Yaw=0)",
        "    DrawScale=4"}},
      {"BoxyLamp stops right after the rule that completes the set",
       kBoxyLamp,
       {"    DrawScale=4", "    LightType=LT_None", "    Rotation=(Yaw=0) DrawScale=4"},
       {"    DrawScale=2", "    LightType=LT_None", "    Rotation=(Yaw=32768) DrawScale=4"}},
      {"BoxyLamp rewrites every line met before the set is complete",
       kBoxyLamp,
       {"    DrawScale=4", "    DrawScale=4", "    Rotation=(Yaw=0)", "    LightType=LT_None",
        "    DrawScale=4"},
       {"    DrawScale=2", "    DrawScale=2", "    Rotation=(Yaw=32768)", "    LightType=LT_None",
        "    DrawScale=4"}},
      {"BoxyLamp counts a negative scale as found",
       kBoxyLamp,
       {"    DrawScale=-1.5", "    LightType=LT_None", "    Rotation=None"},
       {"    DrawScale=-1.5", "    LightType=LT_None", "    Rotation=None"}},
      {"GothicLamp scales the first DrawScale line only",
       kGothicLamp,
       {"    DrawScale=1", "    DrawScale=1"},
       {"    DrawScale=0.7", "    DrawScale=1"}},
      {"SkullTorch stops at a negative scale, which counts as found",
       kSkullTorch,
       {"    DrawScale=-1", "    DrawScale=1"},
       {"    DrawScale=-1", "    DrawScale=1"}},
      {"CandleStandA works on every line, one rule per line",
       kCandleStandA,
       {"    DrawScale=1 Rotation=(Yaw=0)", "    DrawScale=1", "    bBlockActors=False",
        "    Rotation=(Yaw=0)", "    Rotation=(Yaw=1)"},
       {"    DrawScale=0.81 Rotation=(Yaw=0)", "    DrawScale=0.81", "    bBlockActors=False",
        "    Rotation=(Yaw=8192)", "    Rotation=(Yaw=8193)"}},
      {"CandleStandA: one collision line is enough, and a line claimed by scale does not count for rotation",
       kCandleStandA,
       {"    DrawScale=1 Rotation=(Yaw=0)", "    CollisionRadius=20.000000"},
       {"    Rotation=(Yaw=8192)", "    DrawScale=0.81 Rotation=(Yaw=0)", "    CollisionRadius=20.000000"}},
      {"MordethStatue tries rotation after scale on a line and stops once both are found",
       kMordethStatue,
       {"    DrawScale=3 Rotation=(Yaw=0)", "    DrawScale=3", "    Rotation=(Yaw=0)"},
       {"    DrawScale=1 Rotation=(Yaw=16384)", "    DrawScale=3", "    Rotation=(Yaw=0)"}},
      {"MordethStatue does not count a negative scale and skips the rest of that line",
       kMordethStatue,
       {"    DrawScale=-1 Rotation=(Yaw=0)"},
       {"    DrawScale=0.333333", "    Rotation=(Yaw=16384)", "    DrawScale=-1 Rotation=(Yaw=0)"}},
      {"MordethStatue goes on to a later usable scale",
       kMordethStatue,
       {"    DrawScale=-1", "    Rotation=(Yaw=0)", "    DrawScale=3", "    DrawScale=3"},
       {"    DrawScale=-1", "    Rotation=(Yaw=16384)", "    DrawScale=1", "    DrawScale=3"}},
      {"BarrelTap turns the first Rotation line only",
       kBarrelTap,
       {"    Rotation=(Roll=0)", "    Rotation=(Roll=0)"},
       {"    Rotation=(Roll=16384)", "    Rotation=(Roll=0)"}},
      {"AndilayRoot counts a negative scale as found and stops there",
       kAndilayRoot,
       {"    DrawScale=-1", "    DrawScale=1.25"},
       {"    DrawScale=-1", "    DrawScale=1.25"}},
      {"AndilayRoot scales the first DrawScale line only",
       kAndilayRoot,
       {"    DrawScale=1.25", "    DrawScale=1.25"},
       {"    DrawScale=1", "    DrawScale=1.25"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out = Fix(c.decoration, c.properties);
    // Cuts off only the first and last lines, so defaults inserted below the opening are still
    // compared.
    EXPECT_EQ(std::vector<std::string>(out.begin() + 1, out.end() - 1), c.want) << c.what;
  }
}

// Each lamp's block runs on to the one End Actor at the bottom, so the scale
// of lamp n is halved n + 1 times; once it is written in exponent form, it
// must still be read whole, or the exponent is left behind again and again.
TEST(Decorations, StackedUnclosedLampsKeepValidScales) {
  // The scale of lamp 13, counted from 0, is 1 halved 14 times, about 0.000061, and so the first
  // in exponent form. Both counts go beyond that, and at 100 lamps the smallest value, near
  // 7.9e-31, is still well inside the range of a float.
  for (int count : {32, 100}) {
    std::vector<std::string> input;
    for (int n = 0; n < count; ++n) {
      input.push_back("Begin Actor Class=BoxyLamp Name=BoxyLamp" + std::to_string(n));
      input.push_back("    DrawScale=1.000000");
    }
    // The only closing line. With one per lamp, each scale would be halved just once.
    input.push_back("End Actor");
    std::string output = Convert(Map(input)).text;
    double want = 1;
    int lamp = 0;
    for (size_t at = output.find("DrawScale="); at != std::string::npos;
         at = output.find("DrawScale=", at + 1)) {
      const size_t start = at + std::string_view("DrawScale=").size();
      // Takes everything up to the line's end, so an exponent left behind by an earlier rewrite
      // would be part of the value and make the parse fail.
      const std::string value = output.substr(start, output.find('\n', start) - start);
      want /= 2;
      std::optional<float> read = ParseFloat(value);
      ASSERT_TRUE(read.has_value()) << count << " lamps, lamp " << lamp << ": " << value;
      // The tolerance is relative, since the values shrink towards zero. It leaves room for the
      // rounding to six digits that each halving adds.
      EXPECT_NEAR(*read, want, want * 1e-4) << count << " lamps, lamp " << lamp;
      ++lamp;
    }
    // Without this check, output that had lost its DrawScale lines would pass, as the loop would
    // have nothing to compare.
    EXPECT_EQ(lamp, count);
  }
}

// With no End Actor the handler still renames the class, but treats all three properties as
// missing. The defaults go in, and the original lines stay below them unchanged, even though they
// name the same properties.
TEST(Decorations, BlockWithoutClosingLineIsNotScanned) {
  Loaded map({"Begin Actor Class=BoxyLamp Name=BoxyLamp0", "    Rotation=(Yaw=1)", "    DrawScale=2",
              "    LightType=LT_Steady"});
  // Called directly, because Fix would add the closing line.
  map.converter.HandleBoxyLamp(0);
  EXPECT_EQ(map.Lines(),
            (std::vector<std::string>{"Begin Actor Class=Lantern Name=BoxyLamp0", "    LightType=LT_None",
                                      "    DrawScale=0.500000", "    Rotation=(Yaw=32768)",
                                      "    Rotation=(Yaw=1)", "    DrawScale=2", "    LightType=LT_Steady"}));
  EXPECT_EQ(map.converter.lineOffset, 3);
}

// A value that is not a number ends the run, naming its line of the input
// although the sun light above has shifted it down by two.
TEST(Decorations, UnparsableValueEndsTheRunAtItsInputLine) {
  // An empty reason skips the check of the message; that an error is thrown, and its line, are
  // checked for every case. The value 2147483648 is one more than a 32-bit integer holds, so it is
  // refused as read, before any turn is added. That differs from the sum for 2147483647 in
  // RotationValues, which wraps.
  struct Case {
    const char* opening;
    const char* line;
    const char* reason = "";
  } cases[] = {
      {"Begin Actor Class=BoxyLamp Name=BoxyLamp0", "    Rotation=(Yaw=-)", "\"-\" is not a whole number"},
      {"Begin Actor Class=BoxyLamp Name=BoxyLamp0", "    Rotation=(Yaw=12-3)"},
      {"Begin Actor Class=CandleStandA Name=CandleStandA0", "    Rotation=(Yaw=2147483648)",
       "\"2147483648\" is outside the range of a 32-bit integer"},
      {"Begin Actor Class=MordethStatue Name=MordethStatue0", "    Rotation=(Yaw=--1)"},
      {"Begin Actor Class=BarrelTap Name=BarrelTap0", "    Rotation=(Roll=-)"},
      {"Begin Actor Class=BoxyLamp Name=BoxyLamp0", "    DrawScale=1.2.3",
       "\"1.2.3\" is not a decimal number"},
      {"Begin Actor Class=GothicLamp Name=GothicLamp0", "    DrawScale=."},
      {"Begin Actor Class=SkullTorchWithout Name=SkullTorchWithout0", "    DrawScale=.."},
      {"Begin Actor Class=MordethStatue Name=MordethStatue0", "    DrawScale=1..5"},
      {"Begin Actor Class=AndilayRoot Name=AndilayRoot0", "    DrawScale=."},
  };
  for (const Case& c : cases) {
    // The faulty line is the sixth of this input. Once the sun light's two extra lines are in, it
    // is the eighth in the buffer, so an error that reported the buffer position would say 8.
    std::string map = Map({"Begin Map", "Begin Actor Class=SunLight Name=SunLight0", "End Actor", c.opening,
                           "    Location=(X=0.000000)", c.line, "End Actor", "End Map"});
    try {
      Convert(map);
      // Reached only when Convert returns without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "no error for " << c.line;
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.line(), 6u) << c.line;
      if (*c.reason) {
        EXPECT_STREQ(error.what(), c.reason);
      }
    }
  }
}

}  // namespace
}  // namespace t3d
