#include <pthread.h>
#include <signal.h>

#include <utility>

#include "converter/large_map.h"
#include "library/background_flush.h"

namespace t3d {

BackgroundFlush::BackgroundFlush(size_t stretch, std::function<int()> sync)
    : stretch_(stretch), sync_(std::move(sync)) {}

BackgroundFlush::~BackgroundFlush() { Finish(); }

void BackgroundFlush::Written(size_t total) {
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    written_ = total;
    start = !started_ && total >= stretch_;
    started_ = started_ || start;
  }
  if (start) {
    Start();
  } else {
    wake_.notify_one();
  }
}

int BackgroundFlush::Finish() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  return error_;
}

void BackgroundFlush::Start() {
  // The thread takes no signal. The handlers that remove a named temporary
  // file rely on the writing thread blocking them while the name comes and
  // goes; a signal delivered to this thread instead would slip past that.
  sigset_t all, old;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  // No thread to be had: the final sync does all the work, as it would for
  // a short file.
  thread_ = StartThreadBeside([this] { Run(); });
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void BackgroundFlush::Run() {
  size_t synced = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || written_ - synced >= stretch_; });
    if (stopping_) return;
    const size_t target = written_;
    lock.unlock();
    const int error = sync_();
    lock.lock();
    if (error != 0) {
      // Syncing again would tell nothing more; the final sync still runs.
      error_ = error;
      return;
    }
    synced = target;
  }
}

}  // namespace t3d
