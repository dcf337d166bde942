// Flushing a file to the disk from a thread of its own while the file is
// still being written.
//
// Making a large output durable takes two steps: copying it into the
// system's cache, and the disk (on a virtual machine, the host's disk)
// taking it in when the file is synced. A single sync at the end makes the
// second wait for the first. A sync of what has been written so far each
// time another stretch has gone in lets the disk work while the writer
// goes on, and leaves the final sync only the last stretch. A file shorter
// than one stretch starts no thread.

#ifndef T3DCONV_LIBRARY_BACKGROUND_FLUSH_H_
#define T3DCONV_LIBRARY_BACKGROUND_FLUSH_H_

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace t3d {

class BackgroundFlush {
 public:
  // `sync` makes what has been written so far durable and returns 0, or
  // the errno value of its failure.
  BackgroundFlush(size_t stretch, std::function<int()> sync);
  ~BackgroundFlush();
  BackgroundFlush(const BackgroundFlush&) = delete;
  BackgroundFlush& operator=(const BackgroundFlush&) = delete;

  // Notes that `total` bytes have been written in all.
  void Written(size_t total);

  // Waits for a sync under way and stops the thread: after this, `sync`
  // is not called again. Returns the errno value of the first sync that
  // failed, or 0. The system reports a write error to one sync only, so a
  // failure returned here may never reach the final sync.
  int Finish();

 private:
  void Start();
  void Run();

  const size_t stretch_;
  const std::function<int()> sync_;
  std::mutex mutex_;
  std::condition_variable wake_;
  size_t written_ = 0;     // guarded by mutex_
  bool started_ = false;   // guarded by mutex_
  bool stopping_ = false;  // guarded by mutex_
  int error_ = 0;          // guarded by mutex_
  std::thread thread_;
};

}  // namespace t3d

#endif  // T3DCONV_LIBRARY_BACKGROUND_FLUSH_H_
