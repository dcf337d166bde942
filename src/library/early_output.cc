#include "library/early_output.h"

#include <system_error>

#include "library/line_writer.h"

namespace t3d {

std::unique_ptr<EarlyOutput> EarlyOutput::Start(FileSystem& files, const std::string& path) {
  std::string reason;
  std::unique_ptr<TemporaryFile> file = files.CreateTemporaryFile(path, reason);
  if (!file) return nullptr;
  std::unique_ptr<EarlyOutput> output(new EarlyOutput(std::move(file), path));
  try {
    output->thread_ = std::thread([raw = output.get()] { raw->Run(); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return output;
}

EarlyOutput::EarlyOutput(std::unique_ptr<TemporaryFile> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {}

EarlyOutput::~EarlyOutput() { EndThread(true); }

void EarlyOutput::Take(const LineBuffer& lines, size_t from, size_t to) {
  std::vector<std::string_view> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      batch = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  // Room to spare, so that the batch, once written and taken again, holds
  // the next one without being made anew: fresh memory is faulted in.
  if (batch.capacity() < to - from) batch.reserve((to - from) * 2);
  lines.Copy(from, to, batch);
  lines_taken_ = to;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batches_.push_back(std::move(batch));
  }
  wake_.notify_one();
}

void EarlyOutput::Stop() {
  stopped_ = true;
  EndThread(true);
}

std::string EarlyOutput::Finish(const LineBuffer& lines) {
  Take(lines, lines_taken_, lines.size());
  EndThread(false);
  if (failed_ || !file_->Sync() || !file_->Replace()) return file_->reason();
  return {};
}

void EarlyOutput::Run() {
  const PieceSink sink = [&](std::span<const std::string_view> pieces) {
    return WriteAllPieces(pieces,
                          [&](std::span<const std::string_view> rest) { return file_->WriteSome(rest); });
  };
  std::vector<std::string_view> batch;
  const NextLines next = [&]() -> const std::vector<std::string_view>* {
    std::unique_lock<std::mutex> lock(mutex_);
    if (batch.capacity() > 0) spare_.push_back(std::move(batch));
    wake_.wait(lock, [&] { return ending_ || !batches_.empty(); });
    if (batches_.empty()) return nullptr;
    batch = std::move(batches_.front());
    batches_.pop_front();
    return &batch;
  };
  failed_ = !WriteLineBatches(next, sink);
}

void EarlyOutput::EndThread(bool drop) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (drop) batches_.clear();
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

}  // namespace t3d
