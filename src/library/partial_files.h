// The names of the temporary files of outputs on POSIX systems, and the
// partial files that a killed run leaves.
//
// A temporary file that must have a name while it is written (no O_TMPFILE,
// or no /proc to name an unnamed one through) is a partial file: its name,
// ".t3dconv-XXXXXXXXXX.partial", says that it may be incomplete, and it
// keeps it until it is renamed over the output. Its writer holds it locked
// (flock) for as long as it has it open. SIGKILL gives no chance to remove
// it; the lock goes with the process, though, so a later run that writes
// into the same directory can tell the leftover from a file still being
// written, and removes it.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace t3d {

// A random name ".t3dconv-XXXXXXXXXX" (ten lower-case letters and digits),
// random so that two processes or threads writing into one directory rarely
// try the same one (O_EXCL settles it when they do). It names an unnamed
// temporary file once it is complete, just before it replaces the output.
std::string RandomTemporaryName();

// RandomTemporaryName() with ".partial" after it: the name of a file that
// is named while it is written.
std::string RandomPartialName();

// Whether `name` is one that RandomPartialName gives.
bool IsPartialName(std::string_view name);

// Locks the partial file just made as `name` in the directory open as
// `directory`, open as `fd`, until `fd` is closed: from then on no other
// run removes it. False when another run's sweep took it between its making
// and the lock: the name is no longer this writer's, and it must make
// another file. A file system that cannot lock files gets no lock, and no
// sweep there removes anything.
bool ClaimPartialFile(int directory, const std::string& name, int fd);

// Removes from the directory open as `directory` the partial files that no
// writer holds: regular files (not links) named as RandomPartialName names
// them and owned by this process's user. Best effort and silent: a file
// that cannot be checked stays.
void RemoveLeftoverPartialFiles(int directory);

// Sweeps each directory once for the life of the object (a run that writes
// a thousand maps into one folder lists it once), from any thread.
class LeftoverSweeps {
 public:
  void SweepOnce(int directory);

 private:
  std::mutex mutex_;
  std::set<std::pair<dev_t, ino_t>> swept_;  // guarded by mutex_
};

}  // namespace t3d
