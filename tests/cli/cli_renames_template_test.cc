// --renames-template through the binary: the renames file of a campaign,
// valid as it stands, then filled in and used to convert the campaign.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/run_binary.h"
#include "source_file.h"

namespace t3d {
namespace {

using testing::ScratchDir;

using testing::ReadSource;

// Two maps of a mod: crates of its own, in both, and its textures, named
// by a polygon and by a reference.
const std::string kE1 =
    "Begin Map\nBegin Actor Class=MyCrate Name=MyCrate0\nEnd Actor\nBegin Actor Class=MyCrate Name=MyCrate1\n"
    "End Actor\nBegin Actor Class=RainCyd Name=R\nEnd Actor\nBegin Actor Class=Brush Name=Brush0\n"
    "    Begin Polygon Texture=XIIIAmos.AMbrique Flags=32\n    End Polygon\nEnd Actor\nEnd Map\n";
const std::string kE3 =
    "Begin Map\nBegin Actor Class=MyCrate Name=MyCrate0\n    Skin=Texture'XIIIAmos.Murs.AMpierre'\n"
    "End Actor\nEnd Map\n";

// The classes and packages of the three maps, most first; the example's
// RandomLightning, which t3dconv converts, is not among them.
const std::string kTemplate =
    "# Renames for t3dconv --rename-file, from 3 maps.\n"
    "# To rename a class or package, take away the \"# \" before its line and write\n"
    "# the new name after the \"=\"; the note in parentheses may stay. Lines left as\n"
    "# they are rename nothing.\n"
    "#\n"
    "# Classes left unchanged, most actors first:\n"
    "# MyCrate=        (3 actors in e1.t3d, e3.t3d)\n"
    "# Brush=        (2 actors in e1.t3d, sample.t3d)\n"
    "# AngrealInvChampion=        (1 actor in sample.t3d)\n"
    "# LevelInfo=        (1 actor in sample.t3d)\n"
    "# Light=        (1 actor in sample.t3d)\n"
    "# Trigger=        (1 actor in sample.t3d)\n"
    "#\n"
    "# Packages to port, most references first:\n"
    "# package XIIIAmos=        (2 references in e1.t3d, e3.t3d)\n"
    "# package Ambient=        (1 reference in sample.t3d)\n"
    "# package Environment=        (1 reference in sample.t3d)\n"
    "#\n"
    "# Unreal's own packages, which its editor has:\n"
    "# package UnrealI=        (12 references in sample.t3d)\n"
    "# package UnrealShare=        (11 references in sample.t3d)\n"
    "# package UPak=        (4 references in sample.t3d)\n";

// `text` with its line starting `line` made to start `filled`.
std::string FillIn(std::string text, const std::string& line, const std::string& filled) {
  const size_t at = text.find("\n" + line);
  EXPECT_NE(at, std::string::npos) << line;
  if (at != std::string::npos) text.replace(at + 1, line.size(), filled);
  return text;
}

TEST(RenamesTemplate, OfACampaignFilledInRenamesIt) {
  ScratchDir dir;
  dir.Write("sample.t3d", ReadSource("examples/sample.t3d"));
  dir.Write("e1.t3d", kE1);
  dir.Write("e3.t3d", kE3);
  const std::vector<std::string> maps = {"e1.t3d", "e3.t3d", "sample.t3d"};
  std::vector<std::string> args = {"--renames-template"};
  args.insert(args.end(), maps.begin(), maps.end());
  const testing::RunResult made = testing::Run(testing::Binary(), args, dir.path());
  EXPECT_EQ(made.status, 0);
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(made.out, kTemplate);
  // Nothing converted, nothing written.
  EXPECT_EQ(dir.Entries(), maps);

  // Valid as it stands: it renames nothing.
  dir.Write("renames.txt", made.out);
  const testing::RunResult unfilled =
      testing::Run(testing::Binary(), {"-q", "--rename-file=renames.txt", "e1.t3d"}, dir.path());
  EXPECT_EQ(unfilled.status, 0) << unfilled.err;
  EXPECT_NE(dir.Read("e1-Unreal.t3d").find("Class=MyCrate Name=MyCrate0"), std::string::npos);

  std::string filled = FillIn(made.out, "# MyCrate=", "MyCrate=WoodenBox");
  filled = FillIn(filled, "# package XIIIAmos=", "package XIIIAmos=XIIIPort");
  dir.Write("renames.txt", filled);
  const testing::RunResult renamed =
      testing::Run(testing::Binary(), {"-q", "--rename-file=renames.txt", "e1.t3d", "e3.t3d"}, dir.path());
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  const std::string e1 = dir.Read("e1-Unreal.t3d");
  EXPECT_NE(e1.find("Class=WoodenBox Name=MyCrate0"), std::string::npos) << e1;
  EXPECT_NE(e1.find("Class=WoodenBox Name=MyCrate1"), std::string::npos) << e1;
  EXPECT_NE(e1.find("Begin Polygon Texture=XIIIPort.AMbrique Flags=32"), std::string::npos) << e1;
  const std::string e3 = dir.Read("e3-Unreal.t3d");
  EXPECT_NE(e3.find("Class=WoodenBox Name=MyCrate0"), std::string::npos) << e3;
  EXPECT_NE(e3.find("Skin=Texture'XIIIPort.Murs.AMpierre'"), std::string::npos) << e3;
}

// A failed map is reported and the run goes on only with -k; the template
// holds the maps converted, and the status tells of the failure.
TEST(RenamesTemplate, AFailedMapStopsTheRunUnlessKeepGoing) {
  ScratchDir dir;
  dir.Write("bad.t3d", "Begin Polygon Flags=8192\nBegin Polygon Flags=1-2\nx\n");
  dir.Write("e3.t3d", kE3);
  const std::string error = "Error: bad.t3d:2: \"1-2\" is not a whole number\n";
  const testing::RunResult stopped =
      testing::Run(testing::Binary(), {"--renames-template", "bad.t3d", "e3.t3d"}, dir.path());
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.err, error);
  EXPECT_EQ(stopped.out.find("MyCrate"), std::string::npos);
  const testing::RunResult kept =
      testing::Run(testing::Binary(), {"-k", "--renames-template", "bad.t3d", "e3.t3d"}, dir.path());
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, error);
  EXPECT_NE(kept.out.find("# MyCrate=        (1 actor in e3.t3d)\n"), std::string::npos) << kept.out;
  EXPECT_NE(kept.out.find("from 1 map.\n"), std::string::npos) << kept.out;
}

}  // namespace
}  // namespace t3d
