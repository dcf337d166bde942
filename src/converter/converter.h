// The converter of one map.
//
// A Converter holds one map as lines while it is turned from the source
// game's T3D into the target game's. The driver makes a fresh one for each
// input file. Everything but processFile and outputFile works on text in
// memory; those two read and write the map files.
//
// T3D in brief: an actor is a block of lines from a line holding
// "Begin Actor" (the opening line, which carries "Class=<class>" and the
// object's name) to the first line holding "End Actor". Between them stand
// property lines, "<indent>Key=Value", and for brushes nested polygons.
// Conversion only rewrites lines and inserts new ones; no line is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter/encoding.h"
#include "converter/item_tables.h"
#include "converter/line_buffer.h"
#include "converter/rule_table.h"
#include "converter/text_lines.h"

namespace t3d {

// Receives each console message ("Info: ..." lines), without terminator.
using MessageSink = std::function<void(std::string_view)>;

// A failure that ends the whole run: invalid input text, a property value
// that is not a number where one is needed, a file that cannot be read or
// written.
class ConversionError : public std::runtime_error {
 public:
  ConversionError(size_t line, const std::string& reason) : std::runtime_error(reason), line_(line) {}
  // 1-based line of the input at fault, or 0 when no line is concerned.
  size_t line() const { return line_; }

 private:
  size_t line_;
};

// Hashing that lets the item table be searched with a string_view.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextTable = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

class Converter {
  // The decoration handlers' shared fix-up works through the protected
  // helpers below.
  friend class DecorationFixer;

 public:
  // One random-lightning actor's event and lightning times, as text.
  struct S_RLEvent {
    std::string event;
    std::string maxLightningTime;
    std::string minLightningTime;
  };

  explicit Converter(MessageSink messages = {});
  virtual ~Converter() = default;
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Checks that `path` names a regular file, reads it and fills `lines`.
  // Returns false (after saying so) when it is missing or not a regular
  // file; throws ConversionError when it cannot be read or is not valid in
  // the encoding set (UTF-8 by default).
  virtual bool processFile(const std::string& path);
  // The conversion pass over every line, then the lightning links.
  virtual bool parseT3D();
  virtual void ProcessLightningEvents();
  virtual void HandleRandomLightning(size_t index);
  virtual void HandleLightning(size_t index);
  virtual void HandlePathNode(size_t index);
  virtual void HandleASP(size_t index, std::span<const std::string_view> items, std::string_view poolClass);
  virtual void HandleCommonASP(size_t index);
  virtual void HandleUncommonASP(size_t index);
  virtual void HandleRareASP(size_t index);
  virtual void HandleBoxyLamp(size_t index);
  virtual void HandleGothicLamp(size_t index);
  virtual void HandleSkullTorch(size_t index);
  virtual void HandleCandleStandA(size_t index);
  virtual void HandleMordethStatue(size_t index);
  virtual void HandleBarrelTap(size_t index);
  virtual void HandleAndilayRoot(size_t index);
  virtual void HandleSmoke(size_t index);
  virtual void HandleSunLight(size_t index);
  virtual void HandleFlags(size_t index);
  // The first line at or after `k` holding "End Actor"; 0 when none does.
  virtual size_t FindActorEnd(size_t k);
  // The nearest line at or above `k` (line 0 excluded) holding
  // "Begin Actor"; `k` itself when none does.
  virtual size_t FindActorStart(size_t k);
  // Writes `lines` beside the input, each line ended by a line feed, in
  // the form the map was read in. Throws ConversionError when the file
  // cannot be written.
  virtual void outputFile(const std::string& path);

  // The in-memory halves of processFile and outputFile: takes the text of a
  // map and fills `lines`. Throws ConversionError unless it is UTF-8, and
  // for UTF-8 whose first two bytes look like UTF-16 without a byte-order
  // mark (an ASCII character and a NUL, in either order): read as UTF-8,
  // such a map would convert nothing and seem to succeed.
  void LoadText(std::string text);
  // The same for text kept alive by `owner` (a mapped file, say). The byte
  // just after `text` must be readable.
  void LoadText(std::string_view text, std::shared_ptr<const void> owner);
  // The converted map as text: every line followed by a line feed.
  std::string OutputText() const;

  // The encoding processFile and LoadBytes read the map in; the converted
  // map is written back in the same form. UTF-8 unless set.
  void SetEncoding(Encoding encoding) { encoding_ = encoding; }
  // The form the map was read in, once loaded.
  const TextForm& form() const { return form_; }
  // Loads the bytes of a map in the encoding set. UTF-8 goes to LoadText
  // as it is (the byte just after `bytes` must then be readable); other
  // encodings are decoded to UTF-8 first. With kAuto it says which encoding
  // it chose. Throws ConversionError for bytes not valid in the encoding.
  void LoadBytes(std::string_view bytes, std::shared_ptr<const void> owner);
  // Encodes the converted map in the form it was read in and hands the
  // bytes to `write` in pieces (a UTF-16 byte-order mark first); returns
  // false as soon as `write` does. Throws ConversionError for a character
  // the form cannot hold.
  bool WriteBytes(const std::function<bool(std::string_view bytes)>& write) const;
  // All of those bytes: OutputText encoded.
  std::string OutputBytes() const;

  LineBuffer lines;
  // Lines inserted since the pass began: view line i stands at i + lineOffset.
  int64_t lineOffset = 0;
  std::vector<std::string> lightTags;
  std::vector<S_RLEvent> rlEvents;
  TextTable angrealClassMap;
  std::vector<ItemRow> angrealNameMap;

 protected:
  // Inserts `text` at `pos` during the pass and counts it in lineOffset.
  void InsertLine(size_t pos, std::string_view text);
  // Rewrites line `pos` when `text` holds a new version of it.
  void SetLine(size_t pos, const std::optional<std::string>& text);

  // Reads a number from line `pos`, ending the run when it is not one.
  // Handlers read their numbers before inserting any line, so that the
  // input line named in the error is the right one.
  int32_t ReadInt32(size_t pos, std::string_view text) const;
  float ReadFloat(size_t pos, std::string_view text) const;
  // Ends the run with `reason`, naming the input line that stands at
  // buffer position `pos` (a line at or below the current one of the pass).
  [[noreturn]] void FailAt(size_t pos, const std::string& reason) const;

  void Say(std::string_view message) const;

 private:
  void RenameItemClass(size_t pos, std::string_view text);
  // LoadText for text known to be valid.
  void LoadValidText(std::string_view text, std::shared_ptr<const void> owner);

  MessageSink messages_;
  std::shared_ptr<const void> input_owner_;  // keeps input_ alive
  std::string_view input_;                   // the map's text as read
  Encoding encoding_ = Encoding::kUtf8;
  TextForm form_;
  // What the pass will visit: the lines some rule applies to, and the
  // number of lines of the map as read.
  struct {
    std::vector<RuleLine> lines;
    size_t view_count = 0;
  } rule_lines_;
};

}  // namespace t3d
