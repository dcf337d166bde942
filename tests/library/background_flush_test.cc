// Syncing a file from a thread of its own while it is written.

#include "library/background_flush.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <string>

#include "converter/line_buffer.h"
#include "library/fake_file_system.h"
#include "library/file_system_posix.h"
#include "library/pending_removals.h"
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

// The signals that remove pending files, as CleanupSignalsBlocked blocks
// them, so that the test follows the cleanup's own list.
sigset_t CleanupSignals() {
  sigset_t none, old, blocked;
  ::sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, &old);
  {
    CleanupSignalsBlocked cleanup;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return blocked;
}

TEST(BackgroundFlush, SyncThreadBlocksEverySignalTheCleanupHandles) {
  // A signal delivered to the sync thread would run the handler there while
  // the writing thread, which blocks it, is between making the temporary
  // file and arming its removal. The writer here blocks none, so the thread
  // blocks them only if it is started with every signal blocked.
  const sigset_t cleanup = CleanupSignals();
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ASSERT_TRUE(::sigismember(&cleanup, signal_number));
  sigset_t none, old;
  ::sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, &old);
  sigset_t in_thread;
  CountingSync sync;
  BackgroundFlush flush(kStretch, [&] {
    ::pthread_sigmask(SIG_BLOCK, nullptr, &in_thread);
    return sync();
  });
  flush.Written(kStretch);
  const bool synced = sync.WaitForFirstCall();
  EXPECT_EQ(flush.Finish(), 0);  // joins the thread: its mask is read
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(synced);
  std::string unblocked;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (::sigismember(&cleanup, signal_number) == 1 && ::sigismember(&in_thread, signal_number) != 1)
      unblocked += std::string(" ") + ::strsignal(signal_number);
  }
  EXPECT_EQ(unblocked, "") << "signals the sync thread takes";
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
