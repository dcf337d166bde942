// A fresh directory for a test, removed with everything in it at the end.
// Paths are UTF-8 strings, as the library holds them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace t3d::testing {

namespace scratch_internal {

namespace fs = std::filesystem;

inline fs::path FromUtf8(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

inline std::string ToUtf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Whether `path` is itself a directory; a symbolic link to one is not.
inline bool IsRealDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

// Removes `path` and, if it is a directory, everything below it. A symbolic
// link is removed as a link: nothing it points to is entered or touched.
// A directory a test left without rights for its owner gets them back first
// (the owner and root may always change a directory's mode).
inline void RemoveTree(const fs::path& path) {
  std::error_code error;
  if (IsRealDirectory(path)) {
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    std::vector<fs::path> children;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
      children.push_back(it->path());
    }
    for (const fs::path& child : children) RemoveTree(child);
  }
  fs::remove(path, error);
}

}  // namespace scratch_internal

class ScratchDir {
 public:
  ScratchDir() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    std::random_device random;
    // create_directory makes the directory or reports that the name is
    // taken: a name is ours only when this call made it.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const fs::path candidate = temp / ("t3dconv-test-" + std::to_string(random()));
      if (fs::create_directory(candidate, error)) {
        fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
        path_ = scratch_internal::ToUtf8(candidate);
      }
    }
  }
  ~ScratchDir() {
    if (!path_.empty()) scratch_internal::RemoveTree(scratch_internal::FromUtf8(path_));
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The UTF-8 path of `name` inside.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
  // The same path as the system's own.
  std::filesystem::path Native(std::string_view name) const {
    return scratch_internal::FromUtf8(*this / name);
  }

  void Write(std::string_view name, const std::string& content) const {
    std::ofstream(Native(name), std::ios::binary) << content;
  }
  std::string Read(std::string_view name) const {
    std::ifstream in(Native(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Whether `name` exists, as itself: a dangling symbolic link does.
  bool Exists(std::string_view name) const {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(Native(name), error));
  }
  // Names of all entries, sorted, those in subdirectories as "dir/name";
  // symbolic links to directories are listed but not entered.
  std::vector<std::string> Entries(std::string_view sub = "") const {
    std::vector<std::string> names;
    std::error_code error;
    const auto dir = sub.empty() ? scratch_internal::FromUtf8(path_) : Native(sub);
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
      const std::string name = scratch_internal::ToUtf8(it->path().filename());
      const std::string relative = sub.empty() ? name : std::string(sub) + "/" + name;
      names.push_back(relative);
      if (scratch_internal::IsRealDirectory(it->path())) {
        std::vector<std::string> inner = Entries(relative);
        names.insert(names.end(), inner.begin(), inner.end());
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace t3d::testing
