#include "converter/needs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "converter/converter.h"
#include "converter/needs_reference.h"
#include "converter/references.h"
#include "converter/renames.h"
#include "source_file.h"
#include "test_support.h"

namespace t3d {
namespace {

using testing::Map;

// Converts `map` with the renames of `renames_file` as the library does and
// returns the summary's needs.
t3dconv::MapNeeds NeedsOf(const std::string& map, const std::string& renames_file = "",
                          std::string* output = nullptr) {
  RenameTable renames;
  EXPECT_EQ(renames.Add("r.txt", renames_file), "");
  Converter converter;
  converter.LoadText(map);
  converter.parseT3D();
  converter.ApplyRenames(renames);
  if (output) *output = converter.OutputText();
  return converter.Summarize().needs;
}

// Every shape the needs are made of, in a map whose objects stand in its own
// package "Castle": a spawn pool and a lightning whose classes and sound
// the conversion writes, references of two and three parts, MyLevel in
// another case, a package the user renames, polygons with, without and
// with "None" for a texture.
const std::string kCastle = Map({
    "Begin Map",
    "Begin Actor Class=LevelInfo Name=LevelInfo0",
    "    Level=LevelInfo'Castle.LevelInfo0'",
    "End Actor",
    "Begin Actor Class=Trigger Name=Trigger0",
    "    Event=Trigger'Castle.Trigger0',Other=Trigger'mylevel.Trigger0'",
    "    Skin=Texture'JamesT.Walls.Stone2'",
    "    Ambient=Sound'WoTSounds.Wind',Hit=Sound'WoTSounds.Hits.Thud'",
    "    Tex=Texture'JamesT.Floor1'",
    "    Base=Class'Engine.Actor'",
    "End Actor",
    "Begin Actor Class=RareAngrealSpawnPool Name=RareAngrealSpawnPool0",
    "    Pool(3)=Class'Angreal.AngrealInvBalefire'",
    "End Actor",
    "Begin Actor Class=Lightning Name=Lightning0",
    "End Actor",
    "Begin Actor Class=Brush Name=Brush0",
    "    Begin Brush Name=Model1",
    "       Begin PolyList",
    "          Begin Polygon Texture=Stone2 Flags=32 Link=0",
    "          End Polygon",
    "          Begin Polygon Item=Side\tTexture=Stone2",
    "          End Polygon",
    "          Begin Polygon BumpTexture=Bump Texture=floor_1",
    "          End Polygon",
    "          Begin Polygon Flags=0",
    "          End Polygon",
    "          Begin Polygon Texture=None",
    "          End Polygon",
    "       End PolyList",
    "    End Brush",
    "    Brush=Model'MyLevel.Model1'",
    "End Actor",
    "End Map",
});

TEST(Needs, OfAMapWithEveryShape) {
  std::string output;
  const t3dconv::MapNeeds needs = NeedsOf(kCastle, "package JamesT=CastleTex\n", &output);
  // The conversion wrote the rare pool's ten items (slot 3 given, the
  // others by default) and the lightning's sound.
  ASSERT_NE(output.find("Sound'Environment.Thunder10'"), std::string::npos);
  const struct {
    const char* package;
    bool unreal;
    size_t references;
    std::vector<std::pair<std::string, size_t>> kinds;
  } want[] = {
      {"CastleTex", false, 2, {{"Texture", 2}}}, {"Engine", true, 1, {{"Class", 1}}},
      {"Environment", false, 1, {{"Sound", 1}}}, {"UnrealI", true, 5, {{"Class", 5}}},
      {"UnrealShare", true, 3, {{"Class", 3}}},  {"UPak", true, 2, {{"Class", 2}}},
      {"WoTSounds", false, 2, {{"Sound", 2}}},
  };
  ASSERT_EQ(needs.packages.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const t3dconv::PackageNeed& got = needs.packages[i];
    EXPECT_EQ(got.package, want[i].package) << i;
    EXPECT_EQ(got.unreal, want[i].unreal) << got.package;
    EXPECT_EQ(got.references, want[i].references) << got.package;
    std::vector<std::pair<std::string, size_t>> kinds;
    for (const t3dconv::KindCount& kind : got.kinds) kinds.emplace_back(kind.kind, kind.references);
    EXPECT_EQ(kinds, want[i].kinds) << got.package;
  }
  ASSERT_EQ(needs.surfaceTextures.size(), 2u);
  EXPECT_EQ(needs.surfaceTextures[0].name, "floor_1");
  EXPECT_EQ(needs.surfaceTextures[0].polygons, 1u);
  EXPECT_EQ(needs.surfaceTextures[1].name, "Stone2");
  EXPECT_EQ(needs.surfaceTextures[1].polygons, 2u);
  EXPECT_EQ(needs.untexturedPolygons, 2u);
  EXPECT_EQ(needs.PackagesToPort(), 3u);
  EXPECT_EQ(needs.TexturedPolygons(), 3u);
}

// Polygons whose textures name their package, and some that look as if
// they did, in a map whose own package is "Castle".
const std::string kPackagedTextures = Map({
    "Begin Map",
    "Begin Actor Class=LevelInfo Name=LevelInfo0",
    "    Level=LevelInfo'Castle.LevelInfo0'",
    "End Actor",
    "Begin Actor Class=Brush Name=Brush0",
    "          Begin Polygon Texture=XIIIAmos.AMbrique Flags=32 Link=0",
    "          Begin Polygon Item=Wall\tTexture=XIIIAmos.Murs.AMpierre",
    "          Begin Polygon Texture=JamesT.Floor1",
    "          Begin Polygon Texture=MyLevel.Wall Flags=0",
    "          Begin Polygon Texture=Castle.Wall",
    "          Begin Polygon Texture=A.B.C.D",
    "          Begin Polygon Texture=1Pkg.Wall",
    "          Begin Polygon Texture=Pkg.Wall.",
    "          Begin Polygon Texture=Pkg..Wall",
    "          Begin Polygon Texture=Pkg-1.Wall",
    "          Begin Polygon BumpTexture=Bump.Stone Texture=Stone",
    "          Begin Polygon Texture=None",
    "          Texture=Loose.Wall",
    "End Actor",
    "End Map",
});

// A texture of two or three parts counts its package with kind "Texture",
// renamed as any reference is, and stays a surface texture; anything else
// on a polygon is a surface texture only, as is a name alone.
TEST(Needs, PolygonTexturesThatNameTheirPackage) {
  std::string output;
  const t3dconv::MapNeeds needs = NeedsOf(kPackagedTextures, "package JamesT=CastleTex\n", &output);
  EXPECT_NE(output.find("Begin Polygon Texture=CastleTex.Floor1\n"), std::string::npos);
  std::vector<std::string> packages;
  for (const t3dconv::PackageNeed& package : needs.packages) {
    packages.push_back(package.package + " " + std::to_string(package.references));
    for (const t3dconv::KindCount& kind : package.kinds) packages.back() += " " + kind.kind;
  }
  EXPECT_EQ(packages, (std::vector<std::string>{"CastleTex 1 Texture", "XIIIAmos 2 Texture"}));
  EXPECT_EQ(needs.TexturedPolygons(), 11u);
  EXPECT_EQ(needs.untexturedPolygons, 1u);
}

using testing::ReadSource;

// The summary's needs are those a plain count from the output finds, on the
// maps of the tests and the example, with and without package renames.
TEST(Needs, AgreeWithAPlainCountOfTheOutput) {
  const std::string maps[] = {kCastle,
                              kPackagedTextures,
                              ReadSource("examples/sample.t3d"),
                              ReadSource("tests/golden/decorations.t3d"),
                              ReadSource("tests/golden/lightning.t3d"),
                              ReadSource("tests/golden/spawn_pools.t3d")};
  for (const std::string& renames :
       {std::string(), std::string("package UnrealI=Castle\npackage Ambient=A\npackage XIIIAmos=X\n")}) {
    for (const std::string& map : maps) {
      ASSERT_FALSE(map.empty());
      std::string output;
      bool consistent = false;
      const testing::PlainNeeds counted = testing::PlainFormOf(NeedsOf(map, renames, &output), consistent);
      EXPECT_TRUE(consistent);
      EXPECT_EQ(counted, testing::CountNeedsPlainly(output)) << map.substr(0, 60);
    }
  }
}

// The map's own package: MyLevel in any case, and a package holding an
// object named like an actor, whichever comes first; a three-part
// reference, or a name that is no actor's, makes no package the map's.
TEST(Needs, TheMapsOwnPackage) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> packages;
  } cases[] = {
      {"named before the actor",
       {"    Target=Trigger'Castle.Trigger0'", "Begin Actor Class=Trigger Name=Trigger0", "End Actor"},
       {}},
      {"MyLevel in any case", {"    A=Model'MYLEVEL.Model1',B=Model'myLevel.M'"}, {}},
      {"a name that is no actor's",
       {"Begin Actor Class=Trigger Name=Trigger0", "    Target=Trigger'Castle.Trigger1'"},
       {"Castle"}},
      {"three parts",
       {"Begin Actor Class=Trigger Name=Trigger0", "    T=Trigger'Castle.G.Trigger0'"},
       {"Castle"}},
      {"the name is the whole word after Name=",
       {"Begin Actor Class=Trigger Name=Trigger0 Tag=X", "Begin Actor Class=Trigger FakeName=Door",
        "    T=Trigger'Castle.Trigger0',U=Trigger'Keep.Door'"},
       {"Keep"}},
      {"only opening lines name actors", {"    Name=Door", "    T=Mover'Keep.Door'"}, {"Keep"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> packages;
    for (const t3dconv::PackageNeed& package : NeedsOf(Map(c.lines)).packages)
      packages.push_back(package.package);
    EXPECT_EQ(packages, c.packages) << c.name;
  }
}

TEST(NextReference, ReadsEachReferenceOfALine) {
  const struct {
    const char* line;
    std::vector<std::string> references;  // "KIND PACKAGE GROUP NAME", GROUP "-" when none
  } cases[] = {
      {"    Sounds(0)=Sound'Ambient.Thunder3'", {"Sound Ambient - Thunder3"}},
      {"Skin=Texture'JamesT.Walls.Stone2',X=Class'UPak.Cloak')",
       {"Texture JamesT Walls Stone2", "Class UPak - Cloak"}},
      {"A=B=Kind'P_1.N'", {"Kind P_1 - N"}},
      {"Note=x'y',Z=Sound'P.N'", {"Sound P - N"}},
      {"T=Kind'Group.0Name'", {"Kind Group - 0Name"}},
      // Not references.
      {"A=Kind'P'", {}},
      {"A=Kind'P.G.N.X'", {}},
      {"A=Kind'P.N", {}},
      {"Kind'P.N'", {}},
      {"A=9Kind'P.N'", {}},
      {"A=Kind'9P.N'", {}},
      {"A=Kind'P..N'", {}},
      {"A=Kind'P.N '", {}},
      {"A=\"Kind'P.N'\"", {}},
      {"A=Kind''", {}},
      {"A=Kind'P.N\xc3\xa9'", {}},
      {"A=Kind'P-Q.N'", {}},
      // The apostrophe that a failed one stops at may open the next.
      {"A=Kind'x y=Sound'P.N'", {"Sound P - N"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found;
    ForEachReference(c.line, [&](const ObjectReference& r) {
      found.push_back(std::string(r.kind) + " " + std::string(r.package) + " " +
                      (r.group.empty() ? "-" : std::string(r.group)) + " " + std::string(r.name));
      EXPECT_EQ(std::string_view(c.line).substr(r.package_at, r.package.size()), r.package) << c.line;
      EXPECT_EQ(c.line[r.end - 1], '\'') << c.line;
    });
    EXPECT_EQ(found, c.references) << c.line;
  }
}

TEST(Needs, NamesAndPolygonTextures) {
  EXPECT_EQ(ActorNameOf("Begin Actor Class=Light Name=Light0"), "Light0");
  EXPECT_EQ(ActorNameOf("Begin Actor Class=Light\tName=Light0\tTag=T"), "Light0");
  EXPECT_EQ(ActorNameOf("Begin Actor Class=Light OldName=L"), std::nullopt);
  EXPECT_EQ(ActorNameOf("Begin Actor Class=Light Name="), "");
  EXPECT_EQ(PolygonTextureOf("Begin Polygon Texture=Wall Flags=3"), "Wall");
  EXPECT_EQ(PolygonTextureOf("Begin Polygon\tTexture=Wall\x1b[2J"), "Wall\x1b[2J");
  EXPECT_EQ(PolygonTextureOf("Begin Polygon BumpTexture=Wall"), std::nullopt);
  EXPECT_EQ(PolygonTextureOf("Begin Polygon Texture= Flags=3"), std::nullopt);
  EXPECT_EQ(PolygonTextureOf("Begin Polygon Texture=None"), std::nullopt);
  EXPECT_EQ(PolygonTextureOf("Begin Polygon Texture=none"), "none");
}

TEST(Needs, UnrealsPackagesAndTheOrderOfNames) {
  for (std::string_view package :
       {"Core", "Engine", "UnrealShare", "UnrealI", "UPak", "unrealshare", "UPAK"}) {
    EXPECT_TRUE(IsUnrealPackage(package)) << package;
  }
  for (std::string_view package : {"UnrealShareX", "Unreal", "MyLevel", "Botpack", ""}) {
    EXPECT_FALSE(IsUnrealPackage(package)) << package;
  }
  // Case ignored first, then byte order: a stable order for names that
  // differ only in case.
  std::vector<std::string> names = {"UPak", "b", "UnrealShare", "A", "a", "UnrealI", "B", "_x", "Z9", "z10"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"_x", "A", "a", "B", "b", "UnrealI", "UnrealShare", "UPak",
                                             "z10", "Z9"}));
}

// The run's total adds maps' needs up: the same package, kind and texture
// once, with the counts summed and the lists in order.
TEST(MapNeeds, AddMergesMaps) {
  t3dconv::MapNeeds total;
  t3dconv::MapNeeds first;
  first.packages = {{"Ambient", false, 3, {{"Sound", 2}, {"Music", 1}}},
                    {"UnrealI", true, 1, {{"Class", 1}}}};
  first.surfaceTextures = {{"Wall", 2}};
  first.untexturedPolygons = 1;
  t3dconv::MapNeeds second;
  second.packages = {{"ambient", false, 1, {{"Music", 1}}}, {"Ambient", false, 2, {{"Music", 2}}}};
  second.surfaceTextures = {{"Floor", 1}, {"Wall", 1}};
  total.Add(first);
  total.Add(second);
  ASSERT_EQ(total.packages.size(), 3u);
  EXPECT_EQ(total.packages[0].package, "Ambient");
  EXPECT_EQ(total.packages[0].references, 5u);
  ASSERT_EQ(total.packages[0].kinds.size(), 2u);
  // Most references first: Music went from 1 to 3.
  EXPECT_EQ(total.packages[0].kinds[0].kind, "Music");
  EXPECT_EQ(total.packages[0].kinds[0].references, 3u);
  EXPECT_EQ(total.packages[0].kinds[1].kind, "Sound");
  EXPECT_EQ(total.packages[1].package, "ambient");
  EXPECT_EQ(total.packages[2].package, "UnrealI");
  EXPECT_TRUE(total.packages[2].unreal);
  ASSERT_EQ(total.surfaceTextures.size(), 2u);
  EXPECT_EQ(total.surfaceTextures[0].name, "Floor");
  EXPECT_EQ(total.surfaceTextures[1].polygons, 3u);
  EXPECT_EQ(total.untexturedPolygons, 1u);
  EXPECT_EQ(total.PackagesToPort(), 2u);
}

}  // namespace
}  // namespace t3d
