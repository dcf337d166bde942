// The file system of Linux and other POSIX systems.
//
// An output is written to a temporary file in its directory and renamed
// over it. Where the file system offers O_TMPFILE, the temporary file has
// no name until it is complete, just before the rename, so a killed run
// leaves nothing (but for a kill between the two, which leaves the complete
// ".t3dconv-XXXXXXXXXX"). Elsewhere it is a partial file,
// ".t3dconv-XXXXXXXXXX.partial" (see partial_files.h), which every error
// path removes, which the handlers of SIGINT, SIGTERM, SIGHUP and the like
// remove before the process ends, and which, left by SIGKILL, the next run
// writing into that directory removes. Everything happens relative to a
// descriptor of the output's directory, so the temporary name never makes a
// path longer than the output's own.

#include "library/file_system_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <tuple>
#include <utility>
#include <vector>

#include "converter/big_vector.h"
#include "converter/large_map.h"
#include "library/background_flush.h"
#include "library/line_writer.h"
#include "library/partial_files.h"
#include "library/pending_removals.h"

namespace t3d {

namespace {

// The system's words for `error` (strerror's, without its shared buffer).
std::string SystemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Reads bytes [from, to) of `fd` into `data` + from; false if they are not
// all there or a read fails.
bool ReadRange(int fd, char* data, size_t from, size_t to) {
  while (from < to) {
    const ssize_t got = ::pread(fd, data + from, to - from, static_cast<off_t>(from));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    from += static_cast<size_t>(got);
  }
  return true;
}

// Reads the first `size` bytes of `fd` into `data`, the second half on a
// thread of its own: copying a large file out of the system's cache, and
// the faults of the fresh memory it lands in, then share two cores. On the
// realistic 105 MB benchmark map the dry run takes 7 to 9 % less time on
// the clock, and a conversion 5 %, for up to 3 % more CPU time. The halves
// meet at a huge-page boundary, so no page is faulted from both threads.
// False if a half came short or failed.
bool ReadInHalves(int fd, char* data, size_t size) {
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t boundary = (start + size / 2) / kHugePage * kHugePage;
  const size_t middle = boundary > start ? boundary - start : size / 2;
  std::future<bool> second_read = StartBeside([=] { return ReadRange(fd, data, middle, size); });
  // No thread to be had: this one reads both halves.
  if (!second_read.valid()) return ReadRange(fd, data, 0, size);
  const bool first_read = ReadRange(fd, data, 0, middle);
  return second_read.get() && first_read;
}

// Reads `fd` to its end. `size_hint` is the size the file is expected to
// have: one read then takes it whole (the byte more lets the read see the
// end), and more follow only if it grew meanwhile. A pipe gives no size in
// advance and is read in doubling steps.
//
// `in_halves` asks for the first `size_hint` bytes to be read in two halves
// at once (see ReadInHalves); `fd` must then be a regular file opened at its
// start.
FileContent ReadToEnd(int fd, size_t size_hint, bool in_halves = false) {
  FileContent content;
  // Room that is not filled first: the read fills it.
  TextBuffer& text = content.text;
  text = TextBuffer::WithRoom(size_hint + 1);
  if (in_halves) {
    // A half that came short or failed is read again, with the rest, by the
    // plain loop below from the start.
    const auto hint = static_cast<off_t>(size_hint);
    if (ReadInHalves(fd, text.data(), size_hint) && ::lseek(fd, hint, SEEK_SET) == hint) {
      text.Resize(size_hint);
    } else if (::lseek(fd, 0, SEEK_SET) != 0) {
      content.reason = SystemReason(errno);
      text = TextBuffer();
      return content;
    }
  }
  for (;;) {
    if (text.size() == text.capacity()) text.Reserve(text.capacity() * 2);
    const size_t used = text.size();
    ssize_t got = ::read(fd, text.data() + used, text.capacity() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      content.reason = SystemReason(errno);
      text = TextBuffer();
      return content;
    }
    if (got == 0) break;
    text.Resize(used + static_cast<size_t>(got));
  }
  content.status = FileContent::Status::kRead;
  return content;
}

// Writes the first bytes of `pieces` to `fd` with one writev of as many
// pieces as the system takes; how many bytes, or -1 with errno set.
ssize_t WriteSomePieces(int fd, std::span<const std::string_view> pieces) {
  constexpr size_t kMaxPieces = 1024;  // IOV_MAX on Linux
  iovec vectors[kMaxPieces];
  const size_t count = std::min(pieces.size(), kMaxPieces);
  for (size_t k = 0; k < count; ++k) vectors[k] = {const_cast<char*>(pieces[k].data()), pieces[k].size()};
  for (;;) {
    ssize_t written = ::writev(fd, vectors, static_cast<int>(count));
    if (written >= 0 || errno != EINTR) return written;
  }
}

// The directory part of `path` ("." for a bare name) and the name in it.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

class PosixTemporaryFile : public TemporaryFile {
 public:
  // Syncs what has been written each time another `flush_stretch` bytes
  // have gone in; see BackgroundFlush.
  explicit PosixTemporaryFile(size_t flush_stretch)
      : flush_(flush_stretch, [this] { return ::fdatasync(file_.get()) == 0 ? 0 : errno; }) {}
  ~PosixTemporaryFile() override {
    if (!replaced_) Discard();
  }

  // Opens the output's directory and a temporary file in it; false with
  // reason() set when that fails. The partial files that killed runs left
  // in the directory go first (once per directory for `sweeps`).
  // `descriptor_folder` is empty when the file must have a name from the
  // start.
  bool Open(const std::string& output_path, const std::string& descriptor_folder, LeftoverSweeps& sweeps) {
    std::string directory;
    std::tie(directory, name_) = SplitPath(output_path);
    if (!OpenDirectory(directory)) return Fail();
    sweeps.SweepOnce(directory_.get());
    // An existing output that is a regular file lends the new one its
    // permission bits, owner and group; anything else in its place (a
    // symbolic link above all: its target may be anybody's file) lends
    // nothing, and the new output is created as a new one is, 0666 less
    // the umask. The link is not followed: the rename replaces it.
    struct stat old;
    keep_old_ =
        ::fstatat(directory_.get(), name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    if (keep_old_) old_ = old;
    // The old output may be private: until Sync gives the file the old
    // one's bits, nobody else may open it.
    const mode_t mode = keep_old_ ? 0600 : 0666;
#ifdef O_TMPFILE
    if (!descriptor_folder.empty()) {
      file_.Reset(::openat(directory_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
      descriptor_folder_ = descriptor_folder;
      if (file_.get() >= 0) return true;
    }
#endif
    // Not every file system offers unnamed files: fall back to a named one.
    return OpenPartialFile(mode);
  }

  std::optional<size_t> WriteSome(std::span<const std::string_view> pieces) override {
    ssize_t written = file_.get() < 0 ? (errno = EBADF, -1) : WriteSomePieces(file_.get(), pieces);
    if (written < 0) {
      Fail();
      return std::nullopt;
    }
    written_ += static_cast<size_t>(written);
    flush_.Written(written_);
    return static_cast<size_t>(written);
  }

  bool Sync() override {
    if (const int error = flush_.Finish(); error != 0) {
      reason_ = SystemReason(error);
      return false;
    }
    if (keep_old_) {
      // Only the permission bits: a set-user-ID or set-group-ID bit kept on
      // a file whose content and owner are now another's would hand out
      // that other's rights (an old output of 04755 rewritten by root with
      // a user's bytes). The owner first, as changing it may clear bits.
      if (::fchown(file_.get(), old_.st_uid, old_.st_gid) != 0 && errno != EPERM) return Fail();
      if (::fchmod(file_.get(), old_.st_mode & 0777) != 0) return Fail();
    }
    if (::fsync(file_.get()) != 0) return Fail();
    return true;
  }

  bool Replace() override {
    // The sync thread has stopped by now (Sync stops it), but nothing may
    // come between naming the file and the rename: a SIGKILL there leaves
    // the named file behind.
    flush_.Finish();
    if (temporary_name_.empty() && !GiveName()) return Fail();
    {
      CleanupSignalsBlocked until_disarmed;
      if (::renameat(directory_.get(), temporary_name_.c_str(), directory_.get(), name_.c_str()) != 0) {
        return Fail();
      }
      ForgetTemporaryName();
    }
    // Closed only now: a partial file stays locked until it has replaced
    // the output, so that no other run takes it for a leftover.
    file_.Reset();
    replaced_ = true;
    // The rename itself reaches the disk with the directory (best effort:
    // not every file system can flush a directory).
    ::fsync(directory_.get());
    return true;
  }

  const std::string& reason() const override { return reason_; }

 private:
  bool OpenDirectory(const std::string& directory) {
    directory_.Reset(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A directory that may be written but not read still takes files.
#ifdef O_PATH
    if (directory_.get() < 0 && errno == EACCES) {
      directory_.Reset(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
#endif
    return directory_.get() >= 0;
  }

  // Makes the file under a partial name, which it keeps until it replaces
  // the output, and locks it against the sweeps of other runs.
  bool OpenPartialFile(mode_t mode) {
    for (int attempt = 0; attempt <= 100; ++attempt) {
      std::string name = RandomPartialName();
      CleanupSignalsBlocked until_armed;
      file_.Reset(::openat(directory_.get(), name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
      if (file_.get() < 0) {
        if (errno != EEXIST) return Fail();
        continue;
      }
      SetTemporaryName(name);
      if (ClaimPartialFile(directory_.get(), name, file_.get())) return true;
      // Another run's sweep took the file: it removes it, not this one.
      ForgetTemporaryName();
      file_.Reset();
    }
    errno = EEXIST;
    return Fail();
  }

  // Links the unnamed file into the directory under a temporary name.
  bool GiveName() {
    std::string proc = descriptor_folder_ + "/" + std::to_string(file_.get());
    for (int attempt = 0; temporary_name_.empty(); ++attempt) {
      std::string name = RandomTemporaryName();
      CleanupSignalsBlocked until_armed;
      if (::linkat(AT_FDCWD, proc.c_str(), directory_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        SetTemporaryName(name);
      } else if (errno != EEXIST || attempt > 100) {
        return false;
      }
    }
    return true;
  }

  void SetTemporaryName(const std::string& name) {
    temporary_name_ = name;
    pending_slot_ = ArmPendingRemoval(directory_.get(), name);
  }

  void ForgetTemporaryName() {
    DisarmPendingRemoval(pending_slot_);
    pending_slot_ = -1;
    temporary_name_.clear();
  }

  bool Fail() {
    reason_ = SystemReason(errno);
    return false;
  }

  // Removes the named file while it is still open, and so still locked
  // against the sweeps of other runs.
  void Discard() {
    flush_.Finish();
    if (!temporary_name_.empty()) {
      ::unlinkat(directory_.get(), temporary_name_.c_str(), 0);
      ForgetTemporaryName();
    }
    file_.Reset();
  }

  size_t written_ = 0;  // bytes written to the file so far
  Descriptor directory_;
  Descriptor file_;
  std::string name_;               // the output's name in its directory
  std::string temporary_name_;     // empty while the file has no name
  int pending_slot_ = -1;          // where a signal finds the named file
  std::string descriptor_folder_;  // names an unnamed file: /proc/self/fd
  bool keep_old_ = false;
  struct stat old_ = {};
  bool replaced_ = false;
  std::string reason_;
  // Last, so that it stops before the descriptor it syncs is closed.
  BackgroundFlush flush_;
};

}  // namespace

FileContent PosixFileSystem::ReadFile(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  FileContent content;
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) content.status = FileContent::Status::kNotRegular;
    content.reason = SystemReason(errno);
    return content;
  }
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) {
    content.reason = SystemReason(errno);
    return content;
  }
  if (!S_ISREG(info.st_mode)) {
    content.status = FileContent::Status::kNotRegular;
    content.reason = S_ISDIR(info.st_mode) ? SystemReason(EISDIR) : "not a regular file";
    return content;
  }
  const auto size = static_cast<size_t>(info.st_size);
  return ReadToEnd(fd.get(), size, size >= read_in_halves_bytes_);
}

FileContent PosixFileSystem::ReadStandardInput() {
  size_t size_hint = size_t{1} << 16;
  struct stat info;
  if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    size_hint = static_cast<size_t>(info.st_size);
  }
  return ReadToEnd(STDIN_FILENO, size_hint);
}

bool PosixFileSystem::WriteStandardOutput(std::span<const std::string_view> pieces, std::string& reason) {
  const bool written = WriteAllPieces(pieces, [&](std::span<const std::string_view> rest) {
    ssize_t count = WriteSomePieces(STDOUT_FILENO, rest);
    return count < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(count));
  });
  if (!written) reason = SystemReason(errno);
  return written;
}

std::unique_ptr<TemporaryFile> PosixFileSystem::CreateTemporaryFile(const std::string& output_path,
                                                                    std::string& reason) {
  auto file = std::make_unique<PosixTemporaryFile>(flush_stretch_);
  // An unnamed file can be given a name only through the folder of the
  // process's descriptors: where it is missing, every file has a name.
  const bool unnamed = unnamed_temporary_files_ && ::access(descriptor_folder_.c_str(), X_OK) == 0;
  if (file->Open(output_path, unnamed ? descriptor_folder_ : std::string(), sweeps_)) return file;
  reason = file->reason();
  return nullptr;
}

bool PosixFileSystem::IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string PosixFileSystem::CheckDirectory(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return SystemReason(errno);
  if (!S_ISDIR(info.st_mode)) return SystemReason(ENOTDIR);
  return {};
}

std::optional<FileIdentity> PosixFileSystem::Identify(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

FileSystem& SystemFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace t3d
