/*
 * Lets the caller's `write` fill a temporary file, and moves that file over the output only after
 * the writing and the flush have both succeeded.
 */
#include "library/atomic_output.h"

namespace t3d {

std::string WriteAtomically(FileSystem& files, const std::string& path,
                            const std::function<bool(const PieceSink&)>& write) {
  std::string reason;
  std::unique_ptr<TemporaryFile> file = files.CreateTemporaryFile(path, reason);
  if (!file) return reason;
  bool sink_failed = false;
  const bool written = write([&](std::span<const std::string_view> pieces) {
    sink_failed = !WriteAllPieces(
        pieces, [&](std::span<const std::string_view> rest) { return file->WriteSome(rest); });
    return !sink_failed;
  });
  // The temporary file goes with `file` unless it replaced the output.
  if (!written || !file->Sync() || !file->Replace()) {
    // The file holds the reason when the sink, the flush or the move failed; when `write` gave up
    // by itself, only the general text is left.
    return sink_failed || written ? file->reason() : "the map could not be written";
  }
  return {};
}

}  // namespace t3d
