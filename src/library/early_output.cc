/*
 * Runs a queue with a single consumer: Take appends spans of lines to batches_, and the thread in
 * Run pops them and writes them to the temporary file. Run and a drained Finish share
 * WriteBatches, for which an empty span means the end of the lines. The mutex covers the queue and
 * ending_; failure_ has no lock, so Finish reads it only once EndThread has joined the thread.
 */
#include "library/early_output.h"

#include <new>
#include <vector>

#include "converter/large_map.h"

namespace t3d {

std::unique_ptr<EarlyOutput> EarlyOutput::Start(FileSystem& files, const std::string& path) {
  std::string reason;
  std::unique_ptr<TemporaryFile> file = files.CreateTemporaryFile(path, reason);
  if (!file) return nullptr;
  std::unique_ptr<EarlyOutput> output(new EarlyOutput(std::move(file), path));
  // The thread holds a bare pointer: the object stays at its heap address, and its destructor
  // joins the thread before any member goes.
  output->thread_ = StartThreadBeside([raw = output.get()] { raw->Run(); });
  if (!output->thread_.joinable()) return nullptr;
  return output;
}

EarlyOutput::EarlyOutput(std::unique_ptr<TemporaryFile> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {}

EarlyOutput::~EarlyOutput() { EndThread(true); }

void EarlyOutput::Take(std::span<const std::span<const LineRef>> pieces) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::span<const LineRef> lines : pieces) {
      if (lines.empty()) continue;  // an empty batch would end the thread's writing
      // Finish starts at this count: after batches of 300 and 200 lines it writes from index 500.
      lines_taken_ += lines.size();
      batches_.push_back(lines);
    }
  }
  wake_.notify_one();
}

void EarlyOutput::Stop() {
  stopped_ = true;
  EndThread(true);
}

void EarlyOutput::Drain() { EndThread(false); }

std::string EarlyOutput::Finish(const LineBuffer& lines, const std::function<void()>& before_replace) {
  std::vector<std::span<const LineRef>> rest;
  lines.ForEachSpan(lines_taken_, lines.size(), [&](std::span<const LineRef> part) { rest.push_back(part); });
  if (thread_.joinable()) {
    Take(rest);
    EndThread(false);
  } else if (failure_.empty()) {
    // Drained: the rest is written here.
    size_t next = 0;
    WriteBatches([&]() -> std::span<const LineRef> {
      return next < rest.size() ? rest[next++] : std::span<const LineRef>();
    });
  }
  if (!failure_.empty()) return failure_;
  if (before_replace) before_replace();
  if (!file_->Sync() || !file_->Replace()) return file_->reason();
  return {};
}

void EarlyOutput::Run() {
  WriteBatches([&]() -> std::span<const LineRef> {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waiting batches go before the end: with ending_ set and two left, two calls return them and
    // the third returns the empty span.
    wake_.wait(lock, [&] { return ending_ || !batches_.empty(); });
    if (batches_.empty()) return {};
    const std::span<const LineRef> batch = batches_.front();
    batches_.pop_front();
    return batch;
  });
}

void EarlyOutput::WriteBatches(const NextLines& next) {
  const PieceSink sink = [&](std::span<const std::string_view> pieces) {
    return WriteAllPieces(pieces,
                          [&](std::span<const std::string_view> rest) { return file_->WriteSome(rest); });
  };
  try {
    if (!WriteLineBatches(next, sink)) {
      failure_ = file_->reason().empty() ? "the map could not be written" : file_->reason();
    }
  } catch (const std::bad_alloc&) {
    // Nothing may leave a thread's function; the map is written no further.
    failure_ = "out of memory";
  }
}

void EarlyOutput::EndThread(bool drop) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A batch already popped is not interrupted; the join below waits for it.
    if (drop) batches_.clear();
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

}  // namespace t3d
