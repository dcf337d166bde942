// Converting a map file through the file system it is given: why a map is
// skipped comes back as a value, as a failure's reason does.

#include "library/file_conversion.h"

#include <gtest/gtest.h>

#include "library/fake_file_system.h"

namespace t3d {
namespace {

using testing::FakeFileSystem;

TEST(FileConversion, ASkippedMapSaysWhy) {
  struct Case {
    std::string path;
    bool force;
    std::string reason;
  } cases[] = {
      {"missing.t3d", false, "No such file or directory"},
      {"maps", false, "Is a directory"},
      {"e1-Unreal.t3d", false, "already a converted map"},
      {"missing-Unreal.t3d", false, "No such file or directory"},
  };
  for (const Case& c : cases) {
    FakeFileSystem files;
    files.directories.insert("maps");
    files.files["e1-Unreal.t3d"] = "Begin Map\n";
    t3dconv::FileOptions options;
    options.force = c.force;
    t3dconv::Result result = ConvertFile(files, c.path, options);
    EXPECT_EQ(result.outcome(), t3dconv::Outcome::kSkipped) << c.path;
    EXPECT_EQ(result.error, c.reason) << c.path;
    EXPECT_EQ(result.errorLine, 0u) << c.path;
  }
}

TEST(FileConversion, AForcedConvertedMapIsConverted) {
  FakeFileSystem files;
  files.files["e1-Unreal.t3d"] = "Begin Actor Class=RainCyd Name=RainCyd0\nEnd Actor\n";
  t3dconv::FileOptions options;
  options.force = true;
  t3dconv::Result result = ConvertFile(files, "e1-Unreal.t3d", options);
  EXPECT_EQ(result.outcome(), t3dconv::Outcome::kConverted);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(files.files["e1-Unreal-Unreal.t3d"], "Begin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\n");
}

}  // namespace
}  // namespace t3d
