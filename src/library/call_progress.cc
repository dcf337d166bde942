#include "library/call_progress.h"

#include "converter/converter.h"

namespace t3d {

CallProgress::CallProgress(const t3dconv::MapOptions& options, std::string_view map)
    : sink_(options.progress), cancel_(options.cancel), map_(map) {}

void CallProgress::Report(t3dconv::Phase phase, int percent) {
  if (phase != phase_ || percent > percent_) {
    phase_ = phase;
    percent_ = percent;
    if (sink_ && sink_({map_, phase, percent}) == t3dconv::ProgressReply::kStop) Cancel();
  }
  Check();
}

void CallProgress::Check() {
  // Only a flag: nothing else passes through it, so no order is needed.
  if (cancel_ && cancel_->load(std::memory_order_relaxed)) Cancel();
}

void Cancel() { throw ConversionError(t3dconv::ErrorKind::kCancelled, 0, "cancelled"); }

}  // namespace t3d
