#include "library/map_files.h"

#include <gtest/gtest.h>

#include <string>

namespace t3d {
namespace {

// The extension starts at the last dot of the file name: e1.bak.t3d loses .t3d alone, and "e1."
// its bare dot. A dot that begins the name starts no extension, so .hidden stays whole.
TEST(OutputPathFor, ReplacesTheFileNameExtensionOnly) {
  struct Case {
    const char* input;
    const char* want;
  } cases[] = {
      {"maps/e1.t3d", "maps/e1-Unreal.t3d"},
      {"e1.t3d", "e1-Unreal.t3d"},
      {"e1", "e1-Unreal.t3d"},
      {"./e1", "./e1-Unreal.t3d"},
      {"../maps/e1", "../maps/e1-Unreal.t3d"},
      {"dir.v2/e1", "dir.v2/e1-Unreal.t3d"},
      {".hidden", ".hidden-Unreal.t3d"},
      {"..hidden.t3d", "..hidden-Unreal.t3d"},
      {"e1.bak.t3d", "e1.bak-Unreal.t3d"},
      {"/abs/path/e1.T3D", "/abs/path/e1-Unreal.t3d"},
      {"e1.", "e1-Unreal.t3d"},
  // A backslash separates folders on Windows only; elsewhere it is part
  // of a name.
#ifdef _WIN32
      {"maps\\e1.t3d", "maps\\e1-Unreal.t3d"},
      {"dir.v2\\e1", "dir.v2\\e1-Unreal.t3d"},
      {"C:e1.t3d", "C:e1-Unreal.t3d"},
#else
      {"dir.v2\\e1", "dir-Unreal.t3d"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(OutputPathFor(c.input), c.want) << c.input;
}

TEST(OutputPathIn, KeepsTheFileNameOnly) {
  struct Case {
    const char* directory;
    const char* input;
    const char* want;
  } cases[] = {
  // Windows joins with a backslash, whichever separator ends the folder,
  // and a bare drive takes the name as it is ("D:" is the folder in hand
  // there, "D:\\" its root).
#ifdef _WIN32
      {"out", "maps/e1.t3d", "out\\e1-Unreal.t3d"},
      {"out/", "e1.t3d", "out\\e1-Unreal.t3d"},
      {"out\\", "maps\\e1.t3d", "out\\e1-Unreal.t3d"},
      {"/", "/abs/e1", "\\e1-Unreal.t3d"},
      {"out", "dir.v2\\e1", "out\\e1-Unreal.t3d"},
      {"../out", "../maps/e1.bak.t3d", "../out\\e1.bak-Unreal.t3d"},
      {"Z:\\proc", "e1.t3d", "Z:\\proc\\e1-Unreal.t3d"},
      {"D:", "maps\\e1.t3d", "D:e1-Unreal.t3d"},
      {"D:\\", "e1.t3d", "D:\\e1-Unreal.t3d"},
      {"\\\\server\\share", "e1.t3d", "\\\\server\\share\\e1-Unreal.t3d"},
#else
      {"out", "maps/e1.t3d", "out/e1-Unreal.t3d"},
      {"out/", "e1.t3d", "out/e1-Unreal.t3d"},
      {"/", "/abs/e1", "/e1-Unreal.t3d"},
      {"out", "dir.v2/e1", "out/e1-Unreal.t3d"},
      {"../out", "../maps/e1.bak.t3d", "../out/e1.bak-Unreal.t3d"},
      {"D:", "e1.t3d", "D:/e1-Unreal.t3d"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(OutputPathIn(c.directory, c.input), c.want) << c.input;
}

TEST(IsConvertedMapName, LooksAtTheFileNameOnly) {
  EXPECT_TRUE(IsConvertedMapName("e1-Unreal.t3d"));
  EXPECT_TRUE(IsConvertedMapName("maps/e1-Unreal.t3d"));
  EXPECT_TRUE(IsConvertedMapName("-Unreal.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-Unreal.t3d/e1.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-Unreal.t3d.bak"));
  // The hyphen is part of the ending.
  EXPECT_FALSE(IsConvertedMapName("Unreal.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-Unreal.t3"));
}

// Windows opens a name in any case, and without its final dots and blanks:
// all these are its converted maps. Elsewhere only the exact name is.
TEST(IsConvertedMapName, OtherSpellingsOnWindowsOnly) {
#ifdef _WIN32
  constexpr bool kWindows = true;
#else
  constexpr bool kWindows = false;
#endif
  for (const char* path :
       {"e1-unreal.t3d", "maps/X-UNREAL.T3D", "e1-Unreal.t3d.", "e1-uNreal.T3d . .", "-unreal.t3d"}) {
    EXPECT_EQ(IsConvertedMapName(path), kWindows) << path;
  }
#ifdef _WIN32
  EXPECT_TRUE(IsConvertedMapName("maps\\e1-unreal.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-unreal.t3d\\e1.t3d"));
  EXPECT_FALSE(IsConvertedMapName("e1-unreal.t3d.x"));
  // Nothing is left of this name once its final dots and blanks are gone.
  EXPECT_FALSE(IsConvertedMapName(" ."));
#endif
}

}  // namespace
}  // namespace t3d
