// Converting a map file through the file system it is given: why a map is
// skipped comes back as a value, as a failure's reason does.

#include "library/file_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/large_map.h"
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

// What a conversion of "m.t3d" gave, and the threads it started.
struct TunedConversion {
  t3dconv::Result result;
  std::string output;
  std::vector<std::string> messages;
  size_t threads = 0;
};

TunedConversion ConvertTuned(const std::string& map, const Tuning& tuning, bool use_threads = true) {
  FakeFileSystem files;
  files.files["m.t3d"] = map;
  TunedConversion outcome;
  t3dconv::FileOptions options;
  options.useThreads = use_threads;
  options.messages = [&](std::string_view m) { outcome.messages.emplace_back(m); };
  const size_t before = ThreadsStarted();
  outcome.result = ConvertFile(files, "m.t3d", options, tuning);
  outcome.threads = ThreadsStarted() - before;
  auto output = files.files.find("m-Unreal.t3d");
  outcome.output = output == files.files.end() ? "(none)" : output->second;
  return outcome;
}

// With the sizes of large maps lowered to nothing, a small map is split,
// has its tag marks looked for and is written while it is converted, on
// threads beside the caller's, as the largest are: the same file, result
// and messages as the defaults give; without threads allowed, on the
// caller's alone.
TEST(FileConversion, ASmallMapTakingTheLargeMapsPathsWritesTheSame) {
  Tuning every_path;
  every_path.thread_min_bytes = 0;
  every_path.hand_on_lines = 1;
  every_path.linked_copy_share = 1;
  every_path.lightning_line_share = 1;
  const std::string lamps =
      "Begin Map\nBegin Actor Class=Lightning Name=Lightning0\n    LightTag=Storm\nEnd Actor\n"
      "Begin Actor Class=BoxyLamp Name=BoxyLamp0\n    DrawScale=0.5\nEnd Actor\n"
      "Begin Actor Class=Light Name=Light0\n    Tag=Storm\nEnd Actor\nEnd Map\n";
  const std::string bad_number =
      lamps + "Begin Actor Class=BoxyLamp Name=Bad\n    DrawScale=1.2.3\nEnd Actor\n";
  for (const std::string& map : {lamps, bad_number}) {
    const TunedConversion plain = ConvertTuned(map, Tuning());
    EXPECT_EQ(plain.threads, 0u);
    for (bool use_threads : {true, false}) {
      const TunedConversion tuned = ConvertTuned(map, every_path, use_threads);
      EXPECT_EQ(tuned.result.outcome(), plain.result.outcome());
      EXPECT_EQ(tuned.result.error, plain.result.error);
      EXPECT_EQ(tuned.result.errorLine, plain.result.errorLine);
      EXPECT_EQ(tuned.output, plain.output);
      EXPECT_EQ(tuned.messages, plain.messages);
      // The tag marks and the early writer at least, and the walk's second
      // half where the walk is split.
      EXPECT_EQ(tuned.threads >= 2, use_threads) << tuned.threads;
    }
  }
}

}  // namespace
}  // namespace t3d
