// Renames of the user's own: classes that the built-in conversion does not
// know, and packages the designer has ported under another name, renamed by
// a table read from renames files.
//
// A renames file holds one rename per line: "Source=Target" renames a
// class, "package Old=New" a package, with blanks around either name
// ignored. Blank lines and lines starting with "#" are comments, and CR LF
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

#include "converter/text_map.h"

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

  // The target of the class `source`, or nullptr when it is not renamed.
  const std::string* Find(std::string_view source) const { return TargetIn(renames_, source); }
  // The new name of the package `old`, or nullptr when it is not renamed.
  const std::string* FindPackage(std::string_view old) const { return TargetIn(packages_, old); }

  bool empty() const { return renames_.empty() && packages_.empty(); }
  size_t size() const { return renames_.size() + packages_.size(); }
  size_t class_count() const { return renames_.size(); }
  size_t package_count() const { return packages_.size(); }

 private:
  struct Rename {
    std::string target;
    size_t file;  // index into files_, for "first given at FILE:LINE"
    size_t line;
  };
  std::optional<RenamesError> AddUtf8(std::string_view file_name, std::string_view text);
  // Add the rename that `content`, line `line` of file `file`, holds:
  // "Source=Target", or "Old=New" after "package". Return the reason it
  // cannot be added, or an empty string.
  std::string AddClass(std::string_view content, size_t file, size_t line);
  std::string AddPackage(std::string_view content, size_t file, size_t line);
  // Adds `source` -> `target` to `table`; the reason it is there already,
  // or an empty string.
  std::string AddTo(TextMap<Rename>& table, std::string_view what, std::string_view source,
                    std::string_view target, size_t file, size_t line);
  static const std::string* TargetIn(const TextMap<Rename>& table, std::string_view source) {
    auto it = table.find(source);
    return it == table.end() ? nullptr : &it->second.target;
  }

  TextMap<Rename> renames_;   // classes
  TextMap<Rename> packages_;  // packages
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

// `line` with the package of every object reference (see references.h)
// that the user renames replaced by its new name, kind, group and object
// name kept; nullopt when no reference names such a package. Each package
// is looked up once, so package renames do not chain either.
std::optional<std::string> RenamePackages(std::string_view line, const RenameTable& renames);

}  // namespace t3d
