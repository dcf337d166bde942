#include "driver/map_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "converter/big_vector.h"
#include "converter/converter.h"
#include "driver/line_writer.h"

namespace t3d {

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t CreationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string RandomSuffix() {
  static std::mt19937_64 generator{std::random_device{}()};
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int k = 0; k < 10; ++k) suffix.push_back(kLetters[generator() % 36]);
  return suffix;
}

// An open temporary file in `dir`. With O_TMPFILE it has no name while it
// is written, so a killed run leaves nothing behind; `Publish` gives it one
// and renames it onto the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& dir) : dir_(dir) {
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    // Not every file system offers unnamed files: fall back to a named one.
    name_ = dir + "/.t3dconv-XXXXXX";
    fd_ = ::mkstemp(name_.data());
    if (fd_ < 0) name_.clear();
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }

  // Closes the file and moves it to `target`; false with errno set on error.
  bool Publish(const std::string& target) {
    if (name_.empty()) {
      std::string proc = "/proc/self/fd/" + std::to_string(fd_);
      for (int attempt = 0; name_.empty(); ++attempt) {
        std::string candidate = dir_ + "/.t3dconv-" + RandomSuffix();
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          name_ = candidate;
        } else if (errno != EEXIST || attempt > 100) {
          return false;
        }
      }
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return false;
    if (::rename(name_.c_str(), target.c_str()) != 0) return false;
    name_.clear();
    return true;
  }

 private:
  std::string dir_;
  std::string name_;
  int fd_ = -1;
};

// Reads the open file `fd` whole into `text`. Returns an empty string on
// success, otherwise the reason it failed. The map is read rather than
// mapped: a mapped file that another program truncates meanwhile faults on
// the lost part, which would kill the calling program, and reading costs
// about as much.
std::string ReadWholeFile(int fd, std::string& text) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return SystemReason(errno);
  const auto size = static_cast<size_t>(info.st_size);
  // One read for the whole file (the extra byte lets it see the end), and
  // more only if the file grew meanwhile.
  text.resize(size + 1);
  size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(text.size() * 2);
    ssize_t got = ::read(fd, text.data() + used, text.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemReason(errno);
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  text.resize(used);
  return {};
}

}  // namespace

std::string OutputPathFor(std::string_view input_path) {
  size_t name_start = input_path.rfind('/');
  name_start = name_start == std::string_view::npos ? 0 : name_start + 1;
  size_t stem_start = input_path.find_first_not_of('.', name_start);
  size_t dot = input_path.rfind('.');
  std::string_view stem = input_path;
  if (stem_start != std::string_view::npos && dot != std::string_view::npos && dot > stem_start) {
    stem = input_path.substr(0, dot);
  }
  return std::string(stem) + "-Unreal.t3d";
}

bool IsConvertedMapName(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.ends_with("-Unreal.t3d");
}

std::string ReadTextFile(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemReason(errno);
  std::string failure = ReadWholeFile(fd, text);
  ::close(fd);
  return failure;
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string OutputPathIn(std::string_view directory, std::string_view input_path) {
  std::string beside = OutputPathFor(input_path);
  std::string path(directory);
  if (!path.ends_with('/')) path.push_back('/');
  return path + beside.substr(beside.rfind('/') + 1);
}

std::string WriteLinesAtomically(const std::string& path, const LineBuffer& lines) {
  TemporaryFile file(DirectoryOf(path));
  if (file.fd() < 0) return SystemReason(errno);
  if (::fchmod(file.fd(), CreationMode()) != 0) return SystemReason(errno);
  if (!WriteLines(file.fd(), lines)) return SystemReason(errno);
  if (!file.Publish(path)) return SystemReason(errno);
  return {};
}

bool Converter::processFile(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    Say("Error: processFile: Input file " + path + " does not exist or is not a valid file! Skipping.");
    return false;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ConversionError(0, "cannot read the map: " + SystemReason(errno));
  std::string text;
  std::string failure = ReadWholeFile(fd, text);
  ::close(fd);
  if (!failure.empty()) throw ConversionError(0, "cannot read the map: " + failure);
  LoadText(std::move(text));
  return true;
}

void Converter::outputFile(const std::string& path) { WriteOutput(OutputPathFor(path)); }

void Converter::WriteOutput(const std::string& output_path) {
  std::string failure = WriteLinesAtomically(output_path, lines);
  if (!failure.empty()) {
    throw ConversionError(0, "cannot write " + output_path + ": " + failure);
  }
  Say("Info: Output file written, proceeding to the next file, if any.");
}

}  // namespace t3d
