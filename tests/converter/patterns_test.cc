/*
 * Pins down the text-matching functions one by one, mostly with tables of short map lines and the
 * text expected back. The finders return an optional match, a position and length within the line
 * that was searched, which Matched turns into text so that a row can hold a plain string. The
 * renaming functions return the whole rewritten line instead, or nullopt when nothing matched. One
 * test chains the two kinds, passing a found match on to ReplaceMatch, which needs the same line
 * the match was found in.
 */
#include "converter/patterns.h"

#include <gtest/gtest.h>

namespace t3d {
namespace {

// The text a match covers, or "<none>".
std::string Matched(std::string_view line, std::optional<Match> match) {
  return match ? std::string(line.substr(match->pos, match->len)) : "<none>";
}

// The key is found as plain text, not as a whole word: "PolyFlags=8 Flags=3" gives 8, because
// "Flags=" already stands inside "PolyFlags=". The character set decides what may start and
// continue a value, so kDecimal refuses "-1.5", while kDigitsOrMinus takes a minus anywhere and
// reads "1-2" whole. In ".e5" the dot counts as a value character, which lets the exponent follow;
// "e5" has nothing before its exponent and fails.
TEST(FindValueAfter, FirstOccurrenceFollowedByAValueCharacter) {
  struct Case {
    const char* line;
    const char* key;
    ValueChars chars;
    const char* want;
  } cases[] = {
      {"    DrawScale=1.500000", "DrawScale=", ValueChars::kDecimal, "1.500000"},
      {"    DrawScale=-1.5", "DrawScale=", ValueChars::kDecimal, "<none>"},
      // A key not followed by a value does not stop the search.
      {"DrawScale=x DrawScale=2", "DrawScale=", ValueChars::kDecimal, "2"},
      // An exponent directly after the digits belongs to the value; an "e"
      // without digits, or a second exponent, stays behind it.
      {"DrawScale=5.64503e-05", "DrawScale=", ValueChars::kDecimal, "5.64503e-05"},
      {"DrawScale=1E+5)", "DrawScale=", ValueChars::kDecimal, "1E+5"},
      {"DrawScale=1e5e5", "DrawScale=", ValueChars::kDecimal, "1e5"},
      {"DrawScale=1.5e", "DrawScale=", ValueChars::kDecimal, "1.5"},
      {"DrawScale=1.5e-x", "DrawScale=", ValueChars::kDecimal, "1.5"},
      {"DrawScale=.e5", "DrawScale=", ValueChars::kDecimal, ".e5"},
      {"DrawScale=e5", "DrawScale=", ValueChars::kDecimal, "<none>"},
      {"Yaw=5e3", "Yaw=", ValueChars::kDigitsOrMinus, "5"},
      {"    Rotation=(Pitch=1,Yaw=16384,Roll=0)", "Yaw=", ValueChars::kDigitsOrMinus, "16384"},
      {"Rotation=(Yaw=-8192)", "Yaw=", ValueChars::kDigitsOrMinus, "-8192"},
      {"Rotation=(Yaw=1-2)", "Yaw=", ValueChars::kDigitsOrMinus, "1-2"},
      {"Yaw=1,Yaw=2", "Yaw=", ValueChars::kDigitsOrMinus, "1"},
      {"Flags=+5", "Flags=", ValueChars::kDigitsOrMinus, "<none>"},
      {"Flags=", "Flags=", ValueChars::kDigitsOrMinus, "<none>"},
      {"PolyFlags=8 Flags=3", "Flags=", ValueChars::kDigitsOrMinus, "8"},
      {"Weight(12)=0", "Weight(", ValueChars::kDigits, "12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Matched(c.line, FindValueAfter(c.line, c.key, c.chars)), c.want) << c.line;
  }
}

// An empty rest and a missing key are different results: "" when the line ends right after the
// key, nullopt when the key is absent.
TEST(RestAfter, EverythingAfterTheFirstKey) {
  EXPECT_EQ(RestAfter("    Event=Storm", "Event="), "Storm");
  EXPECT_EQ(RestAfter("Event=a Event=b", "Event="), "a Event=b");
  EXPECT_EQ(RestAfter("Event=", "Event="), "");
  EXPECT_EQ(RestAfter("Tag=x", "Event="), std::nullopt);
}

// At least one digit is required and the digits must run right up to the closing text, so "()" and
// "(1a)" fail. A failed opening does not end the search: "Weight(x)" is passed over and
// "Weight(4)" found.
TEST(FindDigitsBetween, DigitsFramedByOpenAndClose) {
  struct Case {
    const char* line;
    const char* open;
    const char* close;
    const char* want;
  } cases[] = {
      {"    Weight(3)=0", "Weight(", ")=0", "3"},
      {"    Weight(3)=0.5", "Weight(", ")=0", "3"},  // only the first digit is examined
      {"    Weight(3)=1", "Weight(", ")=0", "<none>"},
      {"    Weight(x)=0 Weight(4)=0", "Weight(", ")=0", "4"},
      {"    Pool(12)=None", "Pool(", ")", "12"},
      {"    Pool()=None", "Pool(", ")", "<none>"},
      {"    Pool(1a)=None", "Pool(", ")", "<none>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Matched(c.line, FindDigitsBetween(c.line, c.open, c.close)), c.want) << c.line;
  }
}

// The match takes in the parentheses and the equals sign, so a blank before "=" breaks it.
TEST(FindIndexedKey, WholeKeyWithIndexAndEquals) {
  EXPECT_EQ(Matched("    Pool(0)=Class'A.B'", FindIndexedKey("    Pool(0)=Class'A.B'", "Pool")), "Pool(0)=");
  EXPECT_EQ(Matched("Pool(1) =x", FindIndexedKey("Pool(1) =x", "Pool")), "<none>");
  EXPECT_EQ(Matched("Pool(a)= Pool(22)=x", FindIndexedKey("Pool(a)= Pool(22)=x", "Pool")), "Pool(22)=");
}

// The match runs to the last apostrophe of the line, even across a second quoted text. Nothing
// need stand between the quotes, but there must be two of them.
TEST(FindClassReference, FromFirstClassQuoteToLastQuote) {
  struct Case {
    const char* line;
    const char* want;
  } cases[] = {
      {"Pool(0)=Class'Angreal.AngrealInvHeal'", "Class'Angreal.AngrealInvHeal'"},
      {"x=Class'A.B' y='c'", "Class'A.B' y='c'"},
      {"Pool(0)=None", "<none>"},
      {"Pool(0)=Class'", "<none>"},
      {"Pool(0)=Class''", "Class''"},
  };
  for (const Case& c : cases) EXPECT_EQ(Matched(c.line, FindClassReference(c.line)), c.want) << c.line;
}

TEST(FindFollowedBy, WordOnlyWhereTheNextTextFollows) {
  EXPECT_EQ(Matched("    ThunderRadius=300", FindFollowedBy("    ThunderRadius=300", "Thunder", "Radius=")),
            "Thunder");
  // The first "Thunder" is followed by a blank and is skipped; the second starts at 8, after seven
  // letters and that blank.
  auto m = FindFollowedBy("Thunder ThunderRadius=1", "Thunder", "Radius=");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->pos, 8u);
  EXPECT_FALSE(FindFollowedBy("ThunderRadius 1", "Thunder", "Radius="));
}

// What follows the matched name is not examined, so "SkullTorchWith" inside "SkullTorchWithout"
// becomes "Sconce" and the leftover "out" stays attached.
TEST(RenameClass, OnlyNamesDirectlyAfterClassKey) {
  struct Case {
    const char* line;
    const char* from;
    const char* to;
    const char* want;  // nullptr: no match
  } cases[] = {
      {"Begin Actor Class=RainCyd Name=RainCyd0", "RainCyd", "RainEmitter",
       "Begin Actor Class=RainEmitter Name=RainCyd0"},
      // A longer class keeps its continuation.
      {"Begin Actor Class=SkullTorchWithout Name=S", "SkullTorchWith", "Sconce",
       "Begin Actor Class=Sconceout Name=S"},
      // Every match is replaced (flag g).
      {"Class=A Class=A", "A", "B", "Class=B Class=B"},
      {"Begin Actor Class=Brush Name=RainCyd", "RainCyd", "X", nullptr},
      {"Begin Actor Class=candle Name=candle3", "candle", "Candle", "Begin Actor Class=Candle Name=candle3"},
  };
  for (const Case& c : cases) {
    auto got = RenameClass(c.line, c.from, c.to);
    // A null want must be caught before a std::string is built from it, since constructing one
    // from a null pointer is undefined.
    if (c.want) {
      EXPECT_EQ(got, std::optional<std::string>(c.want)) << c.line;
    } else {
      EXPECT_EQ(got, std::nullopt) << c.line;
    }
  }
}

// Unlike RenameClass, this drops the word characters after the name, here "2_b". A name with no
// continuation is renamed as well.
TEST(RenameClassWithContinuation, SwallowsWordCharacters) {
  EXPECT_EQ(
      RenameClassWithContinuation("Begin Actor Class=MordethStatue2_b Name=M", "MordethStatue", "MonkStatue"),
      "Begin Actor Class=MonkStatue Name=M");
  EXPECT_EQ(RenameClassWithContinuation("Class=MordethStatue", "MordethStatue", "MonkStatue"),
            "Class=MonkStatue");
}

TEST(RenameReference, NameBetweenEqualsAndApostrophe) {
  EXPECT_EQ(RenameReference("    Zone=WOTZoneInfo'MyLevel.WOTZoneInfo0'", "WOTZoneInfo", "ZoneInfo"),
            "    Zone=ZoneInfo'MyLevel.WOTZoneInfo0'");
  EXPECT_EQ(RenameReference("a=X'p.X' b=X'q.X'", "X", "Y"), "a=Y'p.X' b=Y'q.X'");
  // "=WOTZoneInfo" does occur here, but a blank follows it rather than an apostrophe, so it is no
  // reference.
  EXPECT_EQ(RenameReference("Begin Actor Class=WOTZoneInfo Name=WOTZoneInfo0", "WOTZoneInfo", "Z"),
            std::nullopt);
}

// The one-character value is replaced by five characters, and the second "Yaw=2" must come through
// unchanged behind it.
TEST(ReplaceMatch, OnlyTheMatchedText) {
  std::string_view line = "    Rotation=(Yaw=1,Yaw=2)";
  auto m = FindValueAfter(line, "Yaw=", ValueChars::kDigitsOrMinus);
  ASSERT_TRUE(m);
  EXPECT_EQ(ReplaceMatch(line, *m, "32769"), "    Rotation=(Yaw=32769,Yaw=2)");
}

// Quotes go wherever they stand, doubled ones included, while the apostrophe stays.
TEST(RemoveDoubleQuotes, DropsEveryDoubleQuote) {
  EXPECT_EQ(RemoveDoubleQuotes("\"Ambient.Thunder'1\"\""), "Ambient.Thunder'1");
}

}  // namespace
}  // namespace t3d
