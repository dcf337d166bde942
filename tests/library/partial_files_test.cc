// The lock that tells a partial file being written from one a killed run
// left, and the race it settles: another run's sweep may find a writer's
// file in the moment between its making and its lock.

#include "library/partial_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "scratch_dir.h"

namespace t3d {
namespace {

using testing::ScratchDir;

struct ClaimCase {
  const char* name;
  // What another run's sweep did to the fresh file at `path` before its
  // writer took the lock; a lock the sweep still holds is on `sweep_fd`.
  std::function<void(const std::string& path, int& sweep_fd)> meanwhile;
  bool claimed;
};

TEST(PartialFiles, AWriterKeepsOnlyAFileNoSweepTook) {
  const ClaimCase cases[] = {
      {"no sweep", [](const std::string&, int&) {}, true},
      {"a sweep holds the lock",
       [](const std::string& path, int& sweep_fd) {
         sweep_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
         ASSERT_EQ(::flock(sweep_fd, LOCK_EX | LOCK_NB), 0);
       },
       false},
      {"a sweep removed it", [](const std::string& path, int&) { ASSERT_EQ(::unlink(path.c_str()), 0); },
       false},
      {"its name is another file's now",
       [](const std::string& path, int&) {
         ASSERT_EQ(::unlink(path.c_str()), 0);
         ::close(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
       },
       false},
  };
  for (const ClaimCase& c : cases) {
    ScratchDir dir;
    const int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string name = RandomPartialName();
    const int fd = ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    int sweep_fd = -1;
    c.meanwhile(dir / name, sweep_fd);
    EXPECT_EQ(ClaimPartialFile(directory, name, fd), c.claimed) << c.name;
    if (c.claimed) {
      // Claimed, the file is safe from sweeps, a sweep from this very
      // process included (a thread writing into the same directory).
      RemoveLeftoverPartialFiles(directory);
      EXPECT_TRUE(dir.Exists(name)) << c.name;
    }
    if (sweep_fd >= 0) ::close(sweep_fd);
    ::close(fd);
    ::close(directory);
  }
}

}  // namespace
}  // namespace t3d
