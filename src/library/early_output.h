// Writing a converted map while the pass is still converting it.
//
// The pass hands on the lines it is done with (FinishedLines); a thread of
// this class's writes them to a temporary file beside the output as they
// come, so that copying the map into the system's cache, and the disk
// taking it in, overlap the conversion rather than follow it. At the end
// the rest of the lines are written and the file replaces the output, as
// WriteAtomically would have it.
//
// Should a step after the pass change a line already handed on, the pass
// calls Stop: the lines handed on are dropped, the thread ends, and the
// output is written the usual way once the conversion is done; the
// temporary file goes with this object.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "converter/finished_lines.h"
#include "converter/line_buffer.h"
#include "library/file_system.h"
#include "library/line_writer.h"

namespace t3d {

class EarlyOutput final : public FinishedLines {
 public:
  // Starts on a temporary file for the output `path`; nullptr when none
  // can be made, or no thread: the output is then written the usual way,
  // which reports what failed.
  static std::unique_ptr<EarlyOutput> Start(FileSystem& files, const std::string& path);
  // Ends the thread; a file that did not replace its output is removed.
  ~EarlyOutput() override;
  EarlyOutput(const EarlyOutput&) = delete;
  EarlyOutput& operator=(const EarlyOutput&) = delete;

  void Take(std::span<const std::span<const LineRef>> pieces) override;
  void Stop() override;
  // Writes what was taken and ends the thread; Finish writes the rest.
  void Drain() override;

  // Whether Stop was called: the file then holds nothing of use.
  bool stopped() const { return stopped_; }
  const std::string& path() const { return path_; }

  // Writes the rest of `lines`, those after the ones taken, waits until
  // everything is written, and flushes the file and moves it over the
  // output. Returns an empty string, or why it failed. `before_replace`,
  // when set, is called once everything is written, on the calling thread,
  // before the file is flushed and replaces the output; it may throw, to
  // leave the output as it was.
  std::string Finish(const LineBuffer& lines, const std::function<void()>& before_replace = {});

 private:
  EarlyOutput(std::unique_ptr<TemporaryFile> file, std::string path);
  void Run();
  // Writes the lines of the batches `next` gives to the file, noting in
  // failure_ why it failed.
  void WriteBatches(const NextLines& next);
  // Tells the thread to end, once it has written what it holds when
  // `drop` is false, and waits for it.
  void EndThread(bool drop);

  std::unique_ptr<TemporaryFile> file_;
  const std::string path_;
  bool stopped_ = false;
  // Why writing failed, or empty; the thread's until it ends.
  std::string failure_;
  std::mutex mutex_;
  std::condition_variable wake_;
  size_t lines_taken_ = 0;
  std::deque<std::span<const LineRef>> batches_;  // guarded by mutex_
  bool ending_ = false;                           // guarded by mutex_
  std::thread thread_;
};

}  // namespace t3d
