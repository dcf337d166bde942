// The progress of one call of the library, as its caller asked for it:
// the numbers go to MapOptions::progress, and a reply of "stop" or the
// cancel flag ends the conversion.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "converter/progress.h"
#include "t3dconv/t3dconv.h"

namespace t3d {

class CallProgress final : public ProgressHook {
 public:
  // `map` names the map in the reports (a path, or empty for one in
  // memory). The options must outlive the object.
  CallProgress(const t3dconv::MapOptions& options, std::string_view map);

  // Passes the report on, each phase's numbers once and rising, then ends
  // the conversion (kCancelled) if the caller said stop or set the flag.
  void Report(t3dconv::Phase phase, int percent) override;
  // Ends the conversion if the flag is set.
  void Check() override;

 private:
  const t3dconv::ProgressSink& sink_;
  const std::atomic<bool>* cancel_;
  std::string map_;
  t3dconv::Phase phase_ = t3dconv::Phase::kReading;
  int percent_ = -1;  // the last reported in phase_; -1 before the first
};

// Ends the conversion as cancelled (a ConversionError of kind kCancelled).
[[noreturn]] void Cancel();

}  // namespace t3d
