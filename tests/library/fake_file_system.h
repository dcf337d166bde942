// A file system in memory whose outputs fail on demand, for the tests of
// what the library does when the disk fills, a write comes back short, or
// the flush or the rename fails: things a real file system does only
// rarely and never on cue.
#pragma once

#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "library/atomic_output.h"
#include "library/file_system.h"
#include "library/line_writer.h"

namespace t3d::testing {

// What the outputs of a FakeFileSystem do wrong. Empty reasons do not fail.
struct OutputFaults {
  std::string create;                                          // making the temporary file
  size_t most_per_write = std::numeric_limits<size_t>::max();  // bytes a write takes at most
  size_t space = std::numeric_limits<size_t>::max();           // bytes before the disk is full
  std::string sync;                                            // flushing to disk
  std::string replace;                                         // moving over the output
};

class FakeFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;  // regular files by path
  std::set<std::string> directories;
  // Paths that name the same file as another: link path to target path.
  std::map<std::string, std::string> links;
  std::string standard_input;
  std::string standard_output;
  OutputFaults faults;
  // What the outputs did, in order: "create PATH", "write N" (bytes),
  // "sync", "replace PATH", "discard".
  std::vector<std::string> log;
  size_t open_temporaries = 0;

  FileContent ReadFile(const std::string& path) override {
    FileContent content;
    auto file = files.find(path);
    if (file == files.end()) {
      content.status = FileContent::Status::kNotRegular;
      content.reason = directories.contains(path) ? "Is a directory" : "No such file or directory";
    } else {
      content.status = FileContent::Status::kRead;
      content.text = file->second;
    }
    return content;
  }

  FileContent ReadStandardInput() override { return {FileContent::Status::kRead, standard_input, ""}; }

  bool WriteStandardOutput(std::span<const std::string_view> pieces, std::string&) override {
    for (std::string_view piece : pieces) standard_output += piece;
    return true;
  }

  std::unique_ptr<TemporaryFile> CreateTemporaryFile(const std::string& output_path,
                                                     std::string& reason) override {
    log.push_back("create " + output_path);
    if (!faults.create.empty()) {
      reason = faults.create;
      return nullptr;
    }
    return std::make_unique<Temporary>(*this, output_path);
  }

  bool IsRegularFile(const std::string& path) override { return files.contains(path); }

  std::string CheckDirectory(const std::string& path) override {
    if (directories.contains(path)) return {};
    return files.contains(path) ? "Not a directory" : "No such file or directory";
  }

  // Files and directories are told apart by their path, or their link's
  // target: its position among all paths known.
  std::optional<FileIdentity> Identify(const std::string& path) override {
    auto link = links.find(path);
    const std::string& target = link == links.end() ? path : link->second;
    std::set<std::string> known(directories);
    for (const auto& file : files) known.insert(file.first);
    auto found = known.find(target);
    if (found == known.end()) return std::nullopt;
    return FileIdentity{0, static_cast<uint64_t>(std::distance(known.begin(), found))};
  }

 private:
  class Temporary : public TemporaryFile {
   public:
    Temporary(FakeFileSystem& owner, std::string output_path)
        : owner_(owner), output_path_(std::move(output_path)) {
      ++owner_.open_temporaries;
    }
    ~Temporary() override {
      if (!replaced_) owner_.log.push_back("discard");
      --owner_.open_temporaries;
    }

    std::optional<size_t> WriteSome(std::span<const std::string_view> pieces) override {
      const OutputFaults& faults = owner_.faults;
      if (content_.size() >= faults.space) return Fail("No space left on device"), std::nullopt;
      size_t room = std::min(faults.most_per_write, faults.space - content_.size());
      size_t written = 0;
      for (std::string_view piece : pieces) {
        const size_t take = std::min(piece.size(), room - written);
        content_.append(piece.substr(0, take));
        written += take;
        if (written == room) break;
      }
      owner_.log.push_back("write " + std::to_string(written));
      return written;
    }

    bool Sync() override {
      owner_.log.push_back("sync");
      return owner_.faults.sync.empty() || Fail(owner_.faults.sync);
    }

    bool Replace() override {
      if (!owner_.faults.replace.empty()) return Fail(owner_.faults.replace);
      owner_.log.push_back("replace " + output_path_);
      owner_.files[output_path_] = content_;
      replaced_ = true;
      return true;
    }

    const std::string& reason() const override { return reason_; }

   private:
    bool Fail(std::string reason) {
      reason_ = std::move(reason);
      return false;
    }

    FakeFileSystem& owner_;
    std::string output_path_;
    std::string content_;
    std::string reason_;
    bool replaced_ = false;
  };
};

// Writes every line of `lines`, each followed by a line feed, to `path`
// through `files`, atomically; empty, or the reason it failed.
inline std::string WriteLinesAtomically(FileSystem& files, const std::string& path, const LineBuffer& lines) {
  return WriteAtomically(files, path, [&](const PieceSink& sink) { return WriteLines(lines, sink); });
}

}  // namespace t3d::testing
