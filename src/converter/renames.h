// Renames of the user's own: classes that the built-in conversion does not
// know, and packages the designer has ported under another name, renamed by
// a table read from renames files.
//
// A renames file holds one rename per line: "Source=Target" renames a
// class, "package Old=New" a package, with blanks around either name
// ignored, and so is a note in parentheses at the end of the line, after a
// blank: "MyCrate=WoodenBox  (12 actors in e1.t3d)". Blank lines and lines
// starting with "#" are comments, and CR LF
// line ends are accepted. The file is UTF-8, or UTF-16 with a byte-order
// mark as Notepad saves "Unicode". All names are words: letters, digits and
// "_", not starting with a digit. A Source or Old may be given once in all
// the files of a run; no Source may be a class that the built-in conversion
// handles itself (see BuiltInClassTaking), and no Old the map's own
// package, "MyLevel".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/big_vector.h"
#include "converter/hash_index.h"

namespace t3d {

// Why a renames file was refused.
struct RenamesError {
  size_t line = 0;            // the 1-based line at fault
  bool bad_encoding = false;  // its bytes are not valid in their encoding
  std::string message;        // "FILE_NAME:LINE: reason"
};

class RenameTable {
 public:
  // Adds the renames in `bytes`, the content of the file `file_name`: UTF-8,
  // or UTF-16 of either byte order with its byte-order mark. All or
  // nothing: nothing is added when a line is at fault (bytes that are not
  // valid in their encoding included), and the first such line is told.
  std::optional<RenamesError> Read(std::string_view file_name, std::string_view bytes);
  // The same, with the error's message only: empty when the renames were
  // added.
  std::string Add(std::string_view file_name, std::string_view bytes);

  // The target of the class `source`, or nothing when it is not renamed.
  std::optional<std::string_view> Find(std::string_view source) const { return TargetIn(classes_, source); }
  // The new name of the package `old`, or nothing when it is not renamed.
  std::optional<std::string_view> FindPackage(std::string_view old) const { return TargetIn(packages_, old); }

  bool empty() const { return size() == 0; }
  size_t size() const { return class_count() + package_count(); }
  size_t class_count() const { return classes_.renames.size(); }
  size_t package_count() const { return packages_.renames.size(); }

 private:
  // A rename: its source and target stand one after the other in names_,
  // kept by offset so that a copy of the table needs no fixing.
  struct Rename {
    size_t at;
    size_t source_size;
    size_t target_size;
    size_t file;  // index into files_, for "first given at FILE:LINE"
    size_t line;
  };
  // The renames of classes, or of packages, found by their source. A
  // renames file may hold a million lines: one entry and one slot of an
  // index for each, no allocation of its own, and the entries grow
  // without a copy (see big_vector.h).
  struct RenameIndex {
    BigVector<Rename> renames;
    HashIndex index;

    RenameIndex() = default;
    RenameIndex(const RenameIndex& other) : index(other.index) {
      renames.append(other.renames.begin(), other.renames.end());
    }
    RenameIndex& operator=(const RenameIndex& other) {
      if (this != &other) *this = RenameIndex(other);
      return *this;
    }
    RenameIndex(RenameIndex&&) noexcept = default;
    RenameIndex& operator=(RenameIndex&&) noexcept = default;
    ~RenameIndex() = default;
  };

  std::optional<RenamesError> AddUtf8(std::string_view file_name, std::string_view text);
  // Add the rename that `content`, line `line` of file `file`, holds:
  // "Source=Target", or "Old=New" after "package". Return the reason it
  // cannot be added, or an empty string.
  std::string AddClass(std::string_view content, size_t file, size_t line);
  std::string AddPackage(std::string_view content, size_t file, size_t line);
  // Adds `source` -> `target` to `table`; the reason it is there already,
  // or an empty string.
  std::string AddTo(RenameIndex& table, std::string_view what, std::string_view source,
                    std::string_view target, size_t file, size_t line);
  std::string_view SourceOf(const Rename& rename) const {
    return std::string_view(names_).substr(rename.at, rename.source_size);
  }
  std::string_view TargetOf(const Rename& rename) const {
    return std::string_view(names_).substr(rename.at + rename.source_size, rename.target_size);
  }
  size_t Place(const RenameIndex& table, std::string_view source) const {
    return table.index.Find(HashOf(source), [&](size_t at) { return SourceOf(table.renames[at]) == source; });
  }
  std::optional<std::string_view> TargetIn(const RenameIndex& table, std::string_view source) const {
    const size_t place = Place(table, source);
    if (place == HashIndex::kNone) return std::nullopt;
    return TargetOf(table.renames[place]);
  }

  RenameIndex classes_;
  RenameIndex packages_;
  std::string names_;  // the sources and targets of all renames
  std::vector<std::string> files_;
};

// Whether `name` is a word: letters, digits and "_", not starting with a
// digit, at least one character.
bool IsClassWord(std::string_view name);

// The built-in class whose conversion takes the class `name`: `name` itself
// for a class of the rule table or the item table, or a class that `name`
// begins with when its rule matches `name`'s opening line, as rules match
// the start of a class ("SkullTorchWithout" is taken by the rule of
// "SkullTorchWith"). Empty when the built-in conversion leaves it alone.
std::string_view BuiltInClassTaking(std::string_view name);

// Where in `text` (a whole map) a rename may apply, as offsets in
// increasing order: every "Class=", and every apostrophe that follows
// "=WORD". A line holding none of them is left alone by RenameLine, so only
// lines holding one need a look.
std::vector<size_t> FindRenameCandidates(std::string_view text);

// `line` with the user's renames applied, or nullopt when none applies. On
// an opening line (one holding "Begin Actor") the whole word right after
// the first "Class=" is looked up; on any line, every object reference
// "=WORD'" is. Each word is looked up once, so renames do not chain.
std::optional<std::string> RenameLine(std::string_view line, const RenameTable& renames);

// `line` with the package of every object reference (see references.h),
// and of a polygon's texture that names its package, that the user renames
// replaced by its new name, kind, group and object name kept; nullopt when
// no reference names such a package. Each package is looked up once, so
// package renames do not chain either.
std::optional<std::string> RenamePackages(std::string_view line, const RenameTable& renames);

}  // namespace t3d
