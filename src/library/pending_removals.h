// Temporary files that a signal ending the process must remove first: the
// named temporary files of outputs being written, on POSIX systems.
//
// The list is a fixed array of slots claimed and released with atomic
// operations, so that any number of threads may write outputs at once and
// a signal handler may read it at any moment without a lock.
#pragma once

#include <csignal>
#include <string>

namespace t3d {

// Registers the file `name` in the directory open as `directory` for
// removal when a signal ends the process. Returns the slot to hand to
// DisarmPendingRemoval, or -1 when the file cannot be registered (the list
// is full, or the name too long): it is then not removed on a signal.
int ArmPendingRemoval(int directory, const std::string& name);

// Forgets the file of `slot` (-1: nothing), once it has been removed or
// renamed into place.
void DisarmPendingRemoval(int slot);

// Blocks the signals that remove pending files, on this thread, for the
// life of the object: a signal that comes between making a temporary file
// and arming its removal, or between renaming it and disarming, waits until
// both are done.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked();
  ~CleanupSignalsBlocked();
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace t3d
