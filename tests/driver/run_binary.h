// Runs the real t3dconv binary in a scratch directory and captures what it
// prints and leaves behind, for end-to-end tests.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// POSIX has programs declare this themselves. Passing it on gives the child the environment of the
// test.
extern char** environ;

namespace t3d::testing {

// A status of -1 is also what a caller gets when the child could not be started.
struct RunResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string out;
  std::string err;
};

// Owns a fresh directory and removes it with its contents at the end of the object's life. Copying
// is disabled because two owners would delete the same directory.
class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/t3dconv-cli-XXXXXX";
    if (::mkdtemp(name)) path_ = name;
  }
  ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Binary mode keeps "\r\n" and invalid bytes exactly as given. The stream is closed on return,
  // so a binary started next sees the full content.
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(*this / name, std::ios::binary) << content;
  }
  // A missing file reads as empty; Exists tells the two apart.
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) const {
    struct stat info;
    // lstat looks at the name itself, so a dangling link exists.
    return ::lstat((*this / name).c_str(), &info) == 0;
  }
  // Names of all entries, sorted, subdirectories included as "dir/name".
  std::vector<std::string> Entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    DIR* d = ::opendir((sub.empty() ? path_ : *this / sub).c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      std::string rel = sub.empty() ? n : sub + "/" + n;
      names.push_back(rel);
      // A link to a directory has another type and is listed but not entered, so links cannot
      // cause endless recursion.
      if (e->d_type == DT_DIR) {
        auto inner = Entries(rel);
        names.insert(names.end(), inner.begin(), inner.end());
      }
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// Reads until end of file or an error, coping with short reads. The descriptor stays open and
// remains the caller's.
inline std::string Slurp(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

// Runs `binary args...` with `dir` as working directory.
inline RunResult Run(const std::string& binary, const std::vector<std::string>& args,
                     const std::string& dir) {
  // Captured in files, not pipes, so the binary cannot block on a full pipe while nobody reads it.
  // Both files are deleted before Run returns, to keep them out of Entries.
  std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // After -c and the script, the shell takes dir as $0 and the binary with its arguments as "$@",
  // so spaces survive without escaping. exec replaces the shell, so the status waited for,
  // including death by a signal, is the binary's own.
  std::string script = "cd \"$0\" && exec \"$@\"";
  std::vector<std::string> argv_strings = {"/bin/sh", "-c", script, dir, binary};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer to the strings' own storage, so argv_strings must not change from here
  // until the spawn.
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid;
  RunResult result;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ) != 0) return result;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream out(out_path), err(err_path);
  std::stringstream o, e;
  o << out.rdbuf();
  e << err.rdbuf();
  result.out = o.str();
  result.err = e.str();
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  return result;
}

}  // namespace t3d::testing
