// Several threads converting different map files at once, as a batch front
// end does: every output whole and right, no temporary file left. Built
// with ThreadSanitizer (scripts/check), this also shows that the calls
// share no unguarded state.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "library/file_conversion.h"
#include "library/file_system_posix.h"
#include "scratch_dir.h"
#include "t3dconv/t3dconv.h"

namespace t3d {
namespace {

using testing::ScratchDir;

constexpr char kMap[] = "Begin Map\nBegin Actor Class=RainCyd Name=RainCyd0\nEnd Actor\nEnd Map\n";
constexpr char kConverted[] = "Begin Map\nBegin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\nEnd Map\n";

// The file of thread `t`'s map `m`, with `ending` after its name: "t1m7.t3d".
std::string MapFile(int t, int m, std::string_view ending) {
  std::string name = "t";
  name += std::to_string(t);
  name += 'm';
  name += std::to_string(m);
  name += ending;
  return name;
}

TEST(Concurrent, FourThreadsConvertDifferentFiles) {
  constexpr int kThreads = 4, kMapsPerThread = 25;
  ScratchDir dir;
  for (int t = 0; t < kThreads; ++t) {
    for (int m = 0; m < kMapsPerThread; ++m) dir.Write(MapFile(t, m, ".t3d"), kMap);
  }
  // One set of options, renames included, shared by every thread; half the
  // threads write through named temporary files, which a signal handler
  // must be able to find at any moment.
  t3dconv::FileOptions options;
  options.summarize = true;
  ASSERT_TRUE(options.renames.Add("renames.txt", "ModStart=PlayerStart\n").ok());
  PosixFileSystem named(false);
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int m = 0; m < kMapsPerThread; ++m) {
        const std::string path = dir / MapFile(t, m, ".t3d");
        t3dconv::Result result =
            t % 2 ? ConvertFile(named, path, options) : t3dconv::ConvertFile(path, options);
        if (result.outcome() != t3dconv::Outcome::kConverted || result.summary.ActorsConverted() != 1) {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  EXPECT_EQ(dir.Entries().size(), size_t{2 * kThreads * kMapsPerThread});
  for (int t = 0; t < kThreads; ++t) {
    for (int m = 0; m < kMapsPerThread; ++m) {
      const std::string output = MapFile(t, m, "-Unreal.t3d");
      EXPECT_EQ(dir.Read(output), kConverted) << output;
    }
  }
}

}  // namespace
}  // namespace t3d
