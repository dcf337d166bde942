// Syncing a file from a thread of its own while it is written.

#include "library/background_flush.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <string>

#include "converter/line_buffer.h"
#include "library/fake_file_system.h"
#include "library/file_system_posix.h"
#include "scratch_dir.h"

namespace t3d {
namespace {

constexpr size_t kStretch = 1000;

// A sync that counts its calls, fails with `error` when that is not 0, and
// tells `first_call` when it first runs.
struct CountingSync {
  explicit CountingSync(int error = 0) : error(error) {}
  int operator()() {
    if (calls.fetch_add(1) == 0) first_call.set_value();
    return error;
  }
  bool WaitForFirstCall() {
    return first_call.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  }
  int error;
  std::atomic<int> calls{0};
  std::promise<void> first_call;
};

TEST(BackgroundFlush, FileShorterThanAStretchIsNeverSyncedEarly) {
  CountingSync sync;
  BackgroundFlush flush(kStretch, [&] { return sync(); });
  for (size_t total = 100; total < kStretch; total += 100) flush.Written(total);
  EXPECT_EQ(flush.Finish(), 0);
  EXPECT_EQ(sync.calls, 0);
}

TEST(BackgroundFlush, SyncsOnceAStretchIsWrittenAndNeverAfterFinish) {
  CountingSync sync;
  BackgroundFlush flush(kStretch, [&] { return sync(); });
  flush.Written(kStretch / 2);
  flush.Written(kStretch);
  ASSERT_TRUE(sync.WaitForFirstCall());
  EXPECT_EQ(flush.Finish(), 0);
  const int calls = sync.calls;
  flush.Written(10 * kStretch);
  EXPECT_EQ(flush.Finish(), 0);
  EXPECT_EQ(sync.calls, calls);
}

TEST(BackgroundFlush, FailedSyncIsReportedByFinish) {
  // The system tells a write error to one sync only: the final sync may
  // succeed after the one here failed, so the failure must come back.
  CountingSync sync(EIO);
  BackgroundFlush flush(kStretch, [&] { return sync(); });
  flush.Written(3 * kStretch);
  ASSERT_TRUE(sync.WaitForFirstCall());
  for (size_t k = 4; k < 8; ++k) flush.Written(k * kStretch);
  EXPECT_EQ(flush.Finish(), EIO);
}

TEST(BackgroundFlush, LargeOutputIsWrittenWhole) {
  // Many times the file system's stretch, so that its thread syncs while
  // the lines are written.
  testing::ScratchDir dir;
  std::string text;
  for (size_t line = 0; text.size() < 40 * kStretch; ++line) text += "Line " + std::to_string(line) + "\n";
  LineBuffer lines;
  lines.Assign(text);
  PosixFileSystem files(true, "/proc/self/fd", kStretch);
  ASSERT_EQ(testing::WriteLinesAtomically(files, dir / "out.t3d", lines), "");
  EXPECT_TRUE(dir.Read("out.t3d") == text);
}

}  // namespace
}  // namespace t3d
