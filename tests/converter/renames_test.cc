/*
 * Checks that class and package renames are parsed strictly and then applied to converted map text
 * without undoing what the conversion itself decided. The conversion tests send a renames text and
 * some map lines through ConvertWith, which fills a table, runs the converter, applies the table
 * and returns the text to compare. The parser tests feed texts straight to RenameTable, where an
 * empty error string means success, and then look names up. The remaining tests tie the table to
 * its neighbours: the candidate search must reach the lines that RenameLine changes, and the
 * built-in class check must agree with the rule table.
 */
#include "converter/renames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "test_support.h"

namespace t3d {
namespace {

using testing::Map;

// Converts `input` with the renames of `file`, as the library does: the
// pass, the lightning links, then the renames.
std::string ConvertWith(const std::string& file, const std::vector<std::string>& input) {
  RenameTable renames;
  // The first argument is only the label that error messages carry; the renames come from the
  // second. EXPECT is needed here because gtest's ASSERT macros return without a value, which a
  // function returning a string cannot do, so a refused text records a failure and the conversion
  // still runs.
  EXPECT_EQ(renames.Add("mod.txt", file), "");
  Converter converter;
  converter.LoadText(Map(input));
  converter.parseT3D();
  // The renames must come after parseT3D, since they depend on which lines the conversion changed.
  // With ZoneInfo=ModZone, a WOTZoneInfo actor has already become ZoneInfo by now and has to stay
  // so, while an actor read as ZoneInfo becomes ModZone.
  converter.ApplyRenames(renames);
  return converter.OutputText();
}

// The lightning case shows why the links come before the renames. Light0 has the tag Storm, which
// the Lightning actor's LightTag names, so the links turn it into DistanceLightning and
// Light=ModLight no longer applies to it. Light1 has the tag Calm, which nothing names, and
// becomes ModLight.
TEST(ApplyRenames, OnlyLinesTheConversionLeftAsRead) {
  struct Case {
    const char* name;
    // Holds the text of a renames file, not a path; several renames are separated by line feeds.
    std::string file;
    std::vector<std::string> input;
    // The whole expected output, so lines that must stay untouched are checked too. It can be
    // longer than the input: in the SmokeHose case four lines become seven, because the conversion
    // inserts an actor of three lines ahead of the first one.
    std::vector<std::string> want;
  } cases[] = {
      {"a line the conversion rewrote keeps its new class; one it left is renamed",
       "ZoneInfo=ModZone",
       {"Begin Actor Class=WOTZoneInfo Name=WOTZoneInfo0", "End Actor",
        "Begin Actor Class=ZoneInfo Name=ZoneInfo0", "End Actor"},
       {"Begin Actor Class=ZoneInfo Name=WOTZoneInfo0", "End Actor",
        "Begin Actor Class=ModZone Name=ZoneInfo0", "End Actor"}},
      {"the whole word after the first Class= of an opening line",
       "PlayerStart=ModStart",
       {"Begin Actor Class=PlayerStart Name=PlayerStart0",
        "Begin Actor Class=PlayerStartX Name=PlayerStartX0",
        "Begin Actor Class=PlayerStart Name=A Note=Class=PlayerStart", "    SpawnClass=PlayerStart",
        "Begin Actor Class=PlayerStart"},
       {"Begin Actor Class=ModStart Name=PlayerStart0", "Begin Actor Class=PlayerStartX Name=PlayerStartX0",
        "Begin Actor Class=ModStart Name=A Note=Class=PlayerStart", "    SpawnClass=PlayerStart",
        "Begin Actor Class=ModStart"}},
      {"every object reference, the object name inside the quotes kept",
       "ZoneThing=ZT",
       {"    Zone=ZoneThing'MyLevel.ZoneThing0'", "    A=ZoneThing'L.ZoneThing1',B=ZoneThing'L.ZoneThing2'",
        "    Zone=ZoneThingy'MyLevel.ZoneThing0'", "    Zone=MyZoneThing'MyLevel.ZoneThing0'",
        "    Name=ZoneThing0", "    Zone=ZoneThing"},
       {"    Zone=ZT'MyLevel.ZoneThing0'", "    A=ZT'L.ZoneThing1',B=ZT'L.ZoneThing2'",
        "    Zone=ZoneThingy'MyLevel.ZoneThing0'", "    Zone=MyZoneThing'MyLevel.ZoneThing0'",
        "    Name=ZoneThing0", "    Zone=ZoneThing"}},
      {"renames do not chain",
       "A=B\nB=C",
       {"Begin Actor Class=A Name=A0", "Begin Actor Class=B Name=B0", "    X=A'L.A0',Y=B'L.B0'"},
       {"Begin Actor Class=B Name=A0", "Begin Actor Class=C Name=B0", "    X=B'L.A0',Y=C'L.B0'"}},
      {"a tagged light becomes DistanceLightning by the links, an untagged one takes the file's name",
       "Light=ModLight",
       {"Begin Map", "Begin Actor Class=Light Name=Light0", "    Tag=Storm", "End Actor",
        "Begin Actor Class=Lightning Name=Lightning0", "    LightTag=Storm", "End Actor",
        "Begin Actor Class=Light Name=Light1", "    Tag=Calm", "End Actor"},
       {"Begin Map", "Begin Actor Class=DistanceLightning Name=Light0", "    Tag=Storm", "End Actor",
        "Begin Actor Class=DynamicAmbientSound Name=Lightning0", "    TransientSoundRadius=5000.000000",
        "    Sounds(0)=Sound'Environment.Thunder10'", "    LightTag=Storm", "End Actor",
        "Begin Actor Class=ModLight Name=Light1", "    Tag=Calm", "End Actor"}},
      {"lines the conversion inserted are left alone",
       "SmokeHose=ModHose",
       {"Begin Actor Class=Smoke01 Name=Smoke01_0", "End Actor",
        "Begin Actor Class=SmokeHose Name=SmokeHose0", "End Actor"},
       {"Begin Actor Class=SmokeHose", "", "End Actor", "Begin Actor Class=SmokeHoseDest Name=Smoke01_0",
        "End Actor", "Begin Actor Class=ModHose Name=SmokeHose0", "End Actor"}},
  };
  for (const Case& c : cases) {
    // Comparing whole texts also catches chained renames. With A=B and B=C, an actor of class A
    // must end as B; a second look at the result would make it C.
    EXPECT_EQ(ConvertWith(c.file, c.input), Map(c.want)) << c.name;
  }
}

// Package renames apply to every object reference of every line, those the
// conversion wrote or inserted included, after the class renames.
TEST(ApplyRenames, PackagesOnEveryLine) {
  struct Case {
    const char* name;
    // May mix both kinds of rename. In ModZone'Mod.ModZone0' the class rename gives
    // ZoneInfo'Mod.ModZone0' and the package rename then gives ZoneInfo'ModPack.ModZone0'; the
    // object name after the dot stays.
    std::string file;
    std::vector<std::string> input;
    // Only the first part of a reference of two or three parts is a package, so
    // JamesT'JamesT.JamesT' becomes JamesT'CastleTex.JamesT'. A quoted name of one part or of four
    // parts stays as it is.
    std::vector<std::string> want;
  } cases[] = {
      {"the package part only, of references of two and three parts",
       "package JamesT=CastleTex",
       {"    Skin=Texture'JamesT.Walls.Stone',Tex=Texture'JamesT.Floor',Y=JamesT'JamesT.JamesT'"},
       {"    Skin=Texture'CastleTex.Walls.Stone',Tex=Texture'CastleTex.Floor',Y=JamesT'CastleTex.JamesT'"}},
      {"a whole package name, in references only",
       "package JamesT=CastleTex",
       {"    A=Texture'JamesT2.Wall',B=Texture'MyJamesT.Wall',C=Texture'JamesT.G.N.X'",
        "    Texture=JamesT.Wall Note=\"JamesT\" D=Texture'JamesT'"},
       {"    A=Texture'JamesT2.Wall',B=Texture'MyJamesT.Wall',C=Texture'JamesT.G.N.X'",
        "    Texture=JamesT.Wall Note=\"JamesT\" D=Texture'JamesT'"}},
      {"lines the conversion rewrote and inserted, after a class rename of the same line",
       "package Environment=Env\nModZone=ZoneInfo\npackage Mod=ModPack",
       {"Begin Actor Class=Lightning Name=Lightning0", "End Actor", "    Zone=WOTZoneInfo'Mod.WOTZoneInfo0'",
        "    Zone=ModZone'Mod.ModZone0'"},
       {"Begin Actor Class=UIThunder Name=Lightning0", "    TransientSoundRadius=5000.000000",
        "    Sounds(0)=Sound'Env.Thunder10'", "End Actor", "    Zone=ZoneInfo'ModPack.WOTZoneInfo0'",
        "    Zone=ZoneInfo'ModPack.ModZone0'"}},
      {"a polygon's texture that names its package, in the order of the line's references",
       "package JamesT=CastleTex\npackage Mod=ModPack",
       {"Begin Polygon A=K'Mod.X' Texture=JamesT.Walls.Stone B=K'Mod.Y'", "Begin Polygon Texture=JamesT.Wall",
        "Begin Polygon Texture=JamesT Flags=3", "Begin Polygon Texture=JamesT.A.B.C",
        "Begin Polygon BumpTexture=JamesT.Bump"},
       {"Begin Polygon A=K'ModPack.X' Texture=CastleTex.Walls.Stone B=K'ModPack.Y'",
        "Begin Polygon Texture=CastleTex.Wall", "Begin Polygon Texture=JamesT Flags=3",
        "Begin Polygon Texture=JamesT.A.B.C", "Begin Polygon BumpTexture=JamesT.Bump"}},
      {"package renames do not chain, and leave MyLevel alone",
       "package A=B\npackage B=C",
       {"    X=K'A.N',Y=K'B.N',Z=K'MyLevel.A'"},
       {"    X=K'B.N',Y=K'C.N',Z=K'MyLevel.A'"}},
  };
  for (const Case& c : cases) {
    // Unlike class renames, these reach inserted lines: the Thunder10 sound line that the
    // conversion adds for a Lightning actor comes out with Env in place of Environment.
    EXPECT_EQ(ConvertWith(c.file, c.input), Map(c.want)) << c.name;
  }
}

// The step looks only at lines holding a candidate: every line that
// RenameLine changes must hold one, wherever it stands in the map.
TEST(FindRenameCandidates, CoversEveryLineThatIsRenamed) {
  RenameTable renames;
  // This must stop the test on failure: with an empty table RenameLine would have nothing to
  // rename, and the check inside the loop would never run.
  ASSERT_EQ(renames.Add("mod.txt", "A=B\nModStart=PlayerStart\n"), "");
  // A mix of lines that are renamed and near misses that are not, such as a class name with no
  // quote after it. References stand at the very start of a line, after an equals sign and inside
  // parentheses.
  const std::string_view lines[] = {
      "Begin Actor Class=A Name=A0",
      "Begin Actor Class=A",
      "Begin Actor Class=A'x'",
      "    X=A'L.A0'",
      "=A'",
      "A'",
      "'=A'",
      "    X=(Y=A'L.A0',Z=ModStart'L.M0')",
      "    X=A",
      "    Class=A",
      "Begin Actor Name=A0 Class=ModStart",
      "Begin Actor Class=Other Name=A0 Class=A",
  };
  for (std::string_view line : lines) {
    // The line is tried at the start of the text, after an ordinary line, and after a line ending
    // in an equals sign, so a search that looks at neighbouring bytes is tested across a line
    // break as well.
    for (const std::string& before : {std::string(), std::string("x\n"), std::string("=\n")}) {
      const std::string text = before + std::string(line) + "\n";
      std::vector<size_t> found = FindRenameCandidates(text);
      const bool in_line = std::any_of(found.begin(), found.end(), [&](size_t at) {
        // Candidates are offsets into the whole text, so the line covers a half-open range. For
        // "A'" after "x\n" offsets 2 and 3 count, and the line feed at 4 does not.
        return at >= before.size() && at < before.size() + line.size();
      });
      // The demand goes one way only. A candidate on a line that is not renamed is allowed, but a
      // renamed line without one would be passed over by the step.
      if (RenameLine(line, renames)) {
        EXPECT_TRUE(in_line) << line;
      }
      // The order is checked for every text, whether or not its line is renamed.
      EXPECT_TRUE(std::is_sorted(found.begin(), found.end())) << line;
    }
  }
}

// The same maps without renames convert as they always did.
TEST(ApplyRenames, EmptyTableChangesNothing) {
  const std::vector<std::string> input = {"Begin Actor Class=Light Name=Light0", "    Zone=ZoneInfo'L.Z0'",
                                          "End Actor"};
  // A text of comments alone is accepted and adds nothing. The expected text comes from a plain
  // conversion of the same map, so this test need not change when the conversion rules do.
  EXPECT_EQ(ConvertWith("# nothing\n", input), testing::Convert(Map(input)).text);
}

TEST(RenameTable, ReadsNamesCommentsAndLineEnds) {
  RenameTable renames;
  // The text starts with a UTF-8 byte-order mark. Unless it is dropped, the first line would not
  // start with # and would be refused for lacking an equals sign. The last line has no line end
  // and must still be read.
  ASSERT_EQ(renames.Add("a.txt",
                        "\xEF\xBB\xBF# mod classes\r\n\r\n  \t\n  ModA =\tTargetA  \r\n"
                        "   # indented comment\nMod_2=Target_2"),
            "");
  ASSERT_EQ(renames.Add("b.txt", ""), "");
  ASSERT_EQ(renames.Add("c.txt", "_c=D\n"), "");
  // The count runs over all files added so far: two from a.txt, none from the empty b.txt and one
  // from c.txt.
  EXPECT_EQ(renames.size(), 3u);
  // Find returns an optional, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(renames.Find("ModA"));
  EXPECT_EQ(*renames.Find("ModA"), "TargetA");
  EXPECT_EQ(*renames.Find("Mod_2"), "Target_2");
  EXPECT_EQ(*renames.Find("_c"), "D");
  // Only sources are keys; a name that is merely a target is not found.
  EXPECT_EQ(renames.Find("TargetA"), std::nullopt);
  // Classes the built-in conversion leaves alone may be renamed.
  EXPECT_EQ(renames.Add("d.txt", "Light=L\nPlayerStart=P\nCandle=C\nAngrealInvChampion=A\n"), "");
  // Packages, after the word "package" and a blank or tab; a class and a
  // package may have the same name.
  ASSERT_EQ(renames.Add("e.txt", "package JamesT=CastleTex\r\n  package\t ModA = UnrealShare \npackage=P\n"),
            "");
  // Three classes from the first files, four from d.txt and one from e.txt, where "package=P" has
  // no blank after the word and so renames a class called package.
  EXPECT_EQ(renames.class_count(), 8u);
  EXPECT_EQ(renames.package_count(), 2u);
  EXPECT_EQ(renames.size(), 10u);
  ASSERT_TRUE(renames.FindPackage("JamesT"));
  EXPECT_EQ(*renames.FindPackage("JamesT"), "CastleTex");
  EXPECT_EQ(*renames.FindPackage("ModA"), "UnrealShare");
  // Classes and packages are looked up separately: ModA gives TargetA as a class and UnrealShare
  // as a package.
  EXPECT_EQ(*renames.Find("ModA"), "TargetA");
  EXPECT_EQ(*renames.Find("package"), "P");
  // Package lookup is case-sensitive.
  EXPECT_EQ(renames.FindPackage("jamest"), std::nullopt);
}

// A note in parentheses may end a line after a blank, as in a renames
// template; the note may hold anything, parentheses too.
TEST(RenameTable, IgnoresANoteAtTheEndOfALine) {
  RenameTable renames;
  // The first note holds a second parenthesis after a blank, so the note has to be cut at the
  // first one; cutting at the last would leave part of the note in the target name.
  ASSERT_EQ(renames.Add("t.txt",
                        "MyCrate=WoodenBox        (12 actors in e1.t3d, e (3).t3d)\r\n"
                        "package XIIIAmos=XIIIPort\t(2 references in e1.t3d)\n"
                        "# Other=        (1 actor in e2.t3d)\n"),
            "");
  EXPECT_EQ(*renames.Find("MyCrate"), "WoodenBox");
  EXPECT_EQ(*renames.FindPackage("XIIIAmos"), "XIIIPort");
  EXPECT_EQ(renames.size(), 2u);
  // A line taken out of its comment but not filled in still names nothing.
  EXPECT_EQ(renames.Add("u.txt", "MyBox=        (1 actor in e1.t3d)\n"),
            "u.txt:1: the target class is missing");
  // Without a blank before it, the parenthesis belongs to the name, which is then refused.
  EXPECT_EQ(renames.Add("v.txt", "MyBox=Box(1)\n"),
            "v.txt:1: 'Box(1)' is not a class name (letters, digits and _, not starting with a digit)");
}

// UTF-16 with a byte-order mark, as Notepad saves "Unicode", in either order.
TEST(RenameTable, ReadsUtf16WithItsMark) {
  const std::string text = "# mod\r\nModZone=ZoneInfo\r\n";
  std::string little = "\xFF\xFE", big = "\xFE\xFF";
  for (char c : text) {
    // The braces append both characters, zero byte included, where a C string would end at it. The
    // letter m becomes 6D 00 here and 00 6D in the big-endian text; this works because the text is
    // pure ASCII.
    little += {c, '\0'};
    big += {'\0', c};
  }
  for (const std::string& bytes : {little, big}) {
    RenameTable renames;
    ASSERT_EQ(renames.Add("u.txt", bytes), "");
    ASSERT_TRUE(renames.Find("ModZone"));
    EXPECT_EQ(*renames.Find("ModZone"), "ZoneInfo");
  }
}

TEST(RenameTable, ErrorsNameTheFileAndLine) {
  struct Case {
    // Pairs of label and text, added in order to one table, so a later file can clash with an
    // earlier one. The UTF-16 text gives its length of 12 because it contains zero bytes.
    std::vector<std::pair<std::string, std::string>> files;
    std::string error;
  } cases[] = {
      {{{"a.txt", "A=B\nno equals sign\n"}}, "a.txt:2: expected Source=Target"},
      {{{"a.txt", "\n=B"}}, "a.txt:2: the source class is missing"},
      {{{"a.txt", "A=  \r\n"}}, "a.txt:1: the target class is missing"},
      {{{"a.txt", "9A=B"}},
       "a.txt:1: '9A' is not a class name (letters, digits and _, not starting with a digit)"},
      {{{"a.txt", "A=B.C"}},
       "a.txt:1: 'B.C' is not a class name (letters, digits and _, not starting with a digit)"},
      {{{"a.txt", "Mod A=B"}},
       "a.txt:1: 'Mod A' is not a class name (letters, digits and _, not starting with a digit)"},
      {{{"a.txt", "A=B=C"}},
       "a.txt:1: 'B=C' is not a class name (letters, digits and _, not starting with a digit)"},
      {{{"a.txt", "A=B # note"}},
       "a.txt:1: 'B # note' is not a class name (letters, digits and _, not starting with a digit)"},
      {{{"a.txt", "A=B\n# A=C\n\nA=C\n"}}, "a.txt:4: 'A' is renamed twice (first at a.txt:1)"},
      {{{"a.txt", "X=Y\nA=B\n"}, {"b.txt", "# more\nA=B\n"}},
       "b.txt:2: 'A' is renamed twice (first at a.txt:2)"},
      // Bytes that are not text in the file's encoding.
      {{{"a.txt", "A=B\nC=caf\xE9\n"}},
       "a.txt:2: not valid UTF-8: byte 0xE9 is followed by 0x0A, which does not continue a character"},
      {{{"a.txt", std::string("\xFF\xFE"
                              "A\0=\0B\0\n\0\x00\xDC",
                              12)}},
       "a.txt:2: not valid UTF-16 little-endian: unit 0xDC00, a low surrogate, follows no high surrogate"},
      // The built-in conversion owns its classes: renamed ones, handled
      // ones (Skull's rule holds a blank after the name) and placed items.
      {{{"a.txt", "WOTZoneInfo=Z"}},
       "a.txt:1: 'WOTZoneInfo' is converted by t3dconv itself and cannot be renamed"},
      {{{"a.txt", "WotPathNode=Z"}},
       "a.txt:1: 'WotPathNode' is converted by t3dconv itself and cannot be renamed"},
      {{{"a.txt", "A=B\nBoxyLamp=Z"}},
       "a.txt:2: 'BoxyLamp' is converted by t3dconv itself and cannot be renamed"},
      {{{"a.txt", "Skull=Z"}}, "a.txt:1: 'Skull' is converted by t3dconv itself and cannot be renamed"},
      {{{"a.txt", "candle=Z"}}, "a.txt:1: 'candle' is converted by t3dconv itself and cannot be renamed"},
      // A rule matches the start of a class name, so it takes the longer
      // names that begin with its class too, but for Skull's.
      {{{"a.txt", "SkullTorchWithout=Z"}},
       "a.txt:1: 'SkullTorchWithout' is converted by t3dconv itself (as SkullTorchWith) and cannot be "
       "renamed"},
      {{{"a.txt", "MordethStatue2=Z"}},
       "a.txt:1: 'MordethStatue2' is converted by t3dconv itself (as MordethStatue) and cannot be renamed"},
      {{{"a.txt", "LightningX=Z"}},
       "a.txt:1: 'LightningX' is converted by t3dconv itself (as Lightning) and cannot be renamed"},
      {{{"a.txt", "AngrealInvSeekerX=Z"}},
       "a.txt:1: 'AngrealInvSeekerX' is converted by t3dconv itself (as AngrealInvSeeker) and cannot be "
       "renamed"},
      {{{"a.txt", "WOTZoneInfoMod=Z"}},
       "a.txt:1: 'WOTZoneInfoMod' is converted by t3dconv itself (as WOTZoneInfo) and cannot be renamed"},
      {{{"a.txt", "AngrealInvSeeker=Z"}},
       "a.txt:1: 'AngrealInvSeeker' is converted by t3dconv itself and cannot be renamed"},
      {{{"a.txt", "DartHound=Z"}},
       "a.txt:1: 'DartHound' is converted by t3dconv itself and cannot be renamed"},
      // Package renames.
      {{{"a.txt", "package JamesT"}}, "a.txt:1: expected package Old=New"},
      {{{"a.txt", "package =B"}}, "a.txt:1: the old package is missing"},
      {{{"a.txt", "package A="}}, "a.txt:1: the new package is missing"},
      {{{"a.txt", "package A.B=C"}},
       "a.txt:1: 'A.B' is not a package name (letters, digits and _, not starting with a digit)"},
      {{{"a.txt", "package A=C.utx"}},
       "a.txt:1: 'C.utx' is not a package name (letters, digits and _, not starting with a digit)"},
      {{{"a.txt", "package A B=C"}},
       "a.txt:1: 'A B' is not a package name (letters, digits and _, not starting with a digit)"},
      {{{"a.txt", "Package A=B"}},
       "a.txt:1: 'Package A' is not a class name (letters, digits and _, not starting with a digit)"},
      {{{"a.txt", "package MyLevel=Castle"}},
       "a.txt:1: 'MyLevel' is the map's own package and cannot be renamed"},
      {{{"a.txt", "package mylevel=Castle"}},
       "a.txt:1: 'mylevel' is the map's own package and cannot be renamed"},
      {{{"a.txt", "A=B\npackage A=B\n"}, {"b.txt", "package A=C\n"}},
       "b.txt:1: package 'A' is renamed twice (first at a.txt:2)"},
  };
  for (const Case& c : cases) {
    RenameTable renames;
    std::string error;
    for (const auto& [name, text] : c.files) {
      error = renames.Add(name, text);
      // Stopping at the first error keeps a later success from overwriting it. In the two-file
      // cases the first Add returns an empty string and the second gives the error under test.
      if (!error.empty()) break;
    }
    EXPECT_EQ(error, c.error);
  }
}

// Every class the rule table names after "Class=" is refused.
// A file with a line at fault adds none of its renames, whether the table
// was empty before it or not; the files before it still name where a
// rename was first given.
TEST(RenameTable, AFileAtFaultAddsNothing) {
  RenameTable renames;
  // Read reports a failure as an optional error, so a value here means the file was refused. Its
  // first two lines are valid and only the third is wrong, which shows that they are held back
  // until the whole file has passed.
  ASSERT_TRUE(renames.Read("bad.txt", "A=B\npackage P=Q\n9=C\n"));
  EXPECT_TRUE(renames.empty());
  EXPECT_FALSE(renames.Find("A"));
  // Had the refused file left A behind, this would fail as a second rename of A.
  EXPECT_EQ(renames.Add("good.txt", "A=B\n"), "");
  const std::optional<RenamesError> error = renames.Read("more.txt", "X=Y\npackage P=Q\nA=C\n");
  ASSERT_TRUE(error);
  // Lines count from 1, and the clash is on the third.
  EXPECT_EQ(error->line, 3u);
  EXPECT_FALSE(error->bad_encoding);
  EXPECT_EQ(error->message, "more.txt:3: 'A' is renamed twice (first at good.txt:1)");
  EXPECT_EQ(renames.size(), 1u);
  EXPECT_FALSE(renames.Find("X"));
  EXPECT_FALSE(renames.FindPackage("P"));
  // A keeps the target from good.txt. Comparing the optional itself means a missing entry fails
  // the test instead of being dereferenced.
  EXPECT_EQ(renames.Find("A"), "B");
  // X was valid in the refused more.txt, so accepting it now proves that no trace of that file is
  // left to count as a first rename.
  EXPECT_EQ(renames.Add("last.txt", "X=Y\n"), "");
  EXPECT_EQ(renames.Find("X"), "Y");
}

TEST(RenameTable, EveryRuleClassIsBuiltIn) {
  constexpr std::string_view kOpening = "Actor Class=";
  for (const Rule& rule : Rules()) {
    // Skips rules that do not start with the opening text, and the bare "Actor Class=" rule, which
    // would leave an empty name.
    if (!rule.contains.starts_with(kOpening) || rule.contains == kOpening) continue;
    std::string name(rule.contains.substr(kOpening.size()));
    // Skull's rule ends in a blank that is not part of the class name, so "Skull " is cut to
    // "Skull".
    if (name.ends_with(' ')) name.pop_back();
    // The answer must be the class itself, not a shorter one that it begins with:
    // HangingLightChain must not be reported as HangingLight, which has a rule of its own.
    EXPECT_EQ(BuiltInClassTaking(name), name);
  }
}

// Names that merely hold a built-in class, or extend Skull (whose rule
// wants a blank after it), are the user's to rename.
TEST(RenameTable, NamesNoRuleTakes) {
  for (std::string_view name :
       {"SkullX", "MySkullTorchWith", "XWOTZoneInfo", "Lightnin", "XAngrealInvSeeker", "PlayerStart"}) {
    // An empty answer means no rule takes the name. Lightnin is one letter short of Lightning, and
    // MySkullTorchWith holds a rule's class but does not start with it.
    EXPECT_EQ(BuiltInClassTaking(name), "") << name;
    RenameTable renames;
    // The parser has to agree with the check above and accept the name as a source.
    EXPECT_EQ(renames.Add("a.txt", std::string(name) + "=Z"), "") << name;
  }
}

}  // namespace
}  // namespace t3d
