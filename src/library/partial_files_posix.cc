#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

#include "library/partial_files.h"

namespace t3d {

namespace {

constexpr std::string_view kPrefix = ".t3dconv-";
constexpr std::string_view kPartialSuffix = ".partial";
constexpr size_t kRandomLetters = 10;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in `directory` is still the file open as `fd`.
bool StillNamed(int directory, const char* name, int fd) {
  struct stat named, opened;
  return ::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
         SameFile(named, opened);
}

// Removes the partial file `name` if it is a leftover: this user's regular
// file, which nobody holds locked. It is opened only once it is known to be
// a regular file, never through a link (O_NOFOLLOW), and without waiting
// should a FIFO have taken its place meanwhile (O_NONBLOCK).
void RemoveIfLeftover(int directory, const char* name) {
  struct stat named;
  if (::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
      named.st_uid != ::geteuid()) {
    return;
  }
  const int fd = ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened;
  // The lock is free only when the writer is gone (or has yet to take it:
  // see ClaimPartialFile). The name is checked again under the lock, as
  // another run's sweep may have removed the file meanwhile, and the name
  // be a new one's.
  if (::fstat(fd, &opened) == 0 && SameFile(named, opened) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      StillNamed(directory, name, fd)) {
    ::unlinkat(directory, name, 0);
  }
  ::close(fd);
}

}  // namespace

std::string RandomTemporaryName() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string name(kPrefix);
  for (size_t k = 0; k < kRandomLetters; ++k) name.push_back(kLetters[generator() % kLetters.size()]);
  return name;
}

std::string RandomPartialName() { return RandomTemporaryName() + std::string(kPartialSuffix); }

bool IsPartialName(std::string_view name) {
  if (name.size() != kPrefix.size() + kRandomLetters + kPartialSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kPartialSuffix)) {
    return false;
  }
  return name.substr(kPrefix.size(), kRandomLetters).find_first_not_of(kLetters) == std::string_view::npos;
}

bool ClaimPartialFile(int directory, const std::string& name, int fd) {
  // A sweep that got here first holds the lock, or has removed the name (or
  // both): either way the file is going.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
  return StillNamed(directory, name.c_str(), fd);
}

void RemoveLeftoverPartialFiles(int directory) {
  // A directory opened only to make files in (O_PATH: written but not read)
  // cannot be listed, and is not swept.
  const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<std::string> partial_names;
  while (const dirent* entry = ::readdir(entries)) {
    if (IsPartialName(entry->d_name)) partial_names.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  for (const std::string& name : partial_names) RemoveIfLeftover(directory, name.c_str());
}

void LeftoverSweeps::SweepOnce(int directory) {
  struct stat info;
  if (::fstat(directory, &info) != 0) return;
  {
    std::lock_guard lock(mutex_);
    if (!swept_.emplace(info.st_dev, info.st_ino).second) return;
  }
  RemoveLeftoverPartialFiles(directory);
}

}  // namespace t3d
