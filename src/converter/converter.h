// The converter of one map.
//
// A Converter holds one map as lines while it is turned from the source
// game's T3D into the target game's: text in, text out. It reads and writes
// no file and prints nothing; messages go to the sink it is given. Maps
// that come from files and go to files are the library's FileConverter
// (src/library/file_converter.h), which adds processFile and outputFile.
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
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/encoding.h"
#include "converter/finished_lines.h"
#include "converter/item_tables.h"
#include "converter/large_map.h"
#include "converter/line_buffer.h"
#include "converter/renames.h"
#include "converter/rule_scan.h"
#include "converter/text_lines.h"
#include "converter/text_map.h"
#include "converter/unclosed_run.h"
#include "t3dconv/t3dconv.h"

namespace t3d {

// Receives each console message ("Info: ..." lines), without terminator.
using MessageSink = std::function<void(std::string_view)>;

// A failure that ends the conversion: invalid input text, a property value
// that is not a number where one is needed, a file that cannot be read or
// written, a cancel. Its kind tells them apart for the library's callers.
class ConversionError : public std::runtime_error {
 public:
  ConversionError(t3dconv::ErrorKind kind, size_t line, const std::string& reason,
                  std::optional<Encoding> suggested_encoding = std::nullopt)
      : std::runtime_error(reason), kind_(kind), line_(line), suggested_encoding_(suggested_encoding) {}
  t3dconv::ErrorKind kind() const { return kind_; }
  // 1-based line of the input at fault, or 0 when no line is concerned.
  size_t line() const { return line_; }
  // For bytes not valid in their encoding: the one they seem to be in
  // (SuggestedEncoding).
  std::optional<Encoding> suggested_encoding() const { return suggested_encoding_; }

 private:
  t3dconv::ErrorKind kind_;
  size_t line_;
  std::optional<Encoding> suggested_encoding_;
};

// Positions in a map's text as read where " Tag=" stands, and perhaps for
// each a hash of the rest of its line: the value by which a line still as
// read links to lightning.
struct TagMarkList {
  std::vector<const char*> marks;
  std::vector<size_t> value_hashes;  // empty, or one for each mark
};

class EarlyLinks;
class ProgressHook;
struct LightningRecords;
struct LinkingLines;
class TagLinks;

// The operations are virtual: they are the converter's extension points. A
// subclass may replace any step, a handler for one class say, and keep the
// rest (tests/converter/pass_test.cc overrides HandleSunLight that way).
class Converter {
  // Helper classes of the handlers (the decorations' shared fix-up, the
  // steps of a spawn pool's conversion) work through the protected helpers
  // below.
  friend class DecorationFixer;
  friend class PoolConversion;
  friend class UnclosedRun;

  // The storage behind `lines`, changed only through SetLine and InsertLine.
  LineBuffer buffer_;

 public:
  // One random-lightning actor's event and lightning times, as text.
  struct S_RLEvent {
    std::string event;
    std::string maxLightningTime;
    std::string minLightningTime;
  };

  explicit Converter(MessageSink messages = {}, Tuning tuning = {});
  virtual ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The conversion pass over every line, then the lightning links.
  virtual bool parseT3D();
  // Links lights and ambient sounds to the lightning that names them. Throws
  // ConversionError when the links would add more than link_line_limit
  // lines.
  virtual void ProcessLightningEvents();
  virtual void HandleRandomLightning(size_t index);
  virtual void HandleLightning(size_t index);
  virtual void HandlePathNode(size_t index);
  virtual void HandleASP(size_t index, std::span<const std::string_view> items, std::string_view pool_class);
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
  // Finishes the run of unclosed blocks in hand, if any: every change it
  // put off is made. parseT3D ends every run it starts; a caller that runs
  // handlers itself ends the last one.
  void EndRun();
  // The nearest line at or above `k` (line 0 excluded) holding
  // "Begin Actor"; `k` itself when none does.
  virtual size_t FindActorStart(size_t k);
  // The user's renames, a last step after parseT3D. Class renames apply to
  // the lines that the conversion left exactly as they were read, so that
  // they never change what the built-in conversion did; then package
  // renames apply to the object references of every line, whatever wrote
  // it. Costs nothing when `renames` is empty.
  void ApplyRenames(const RenameTable& renames);
  // Takes the text of a map and fills
  // `lines`. Throws ConversionError unless it is UTF-8, and for UTF-8 whose
  // first two bytes look like UTF-16 without a byte-order mark (an ASCII
  // character and a NUL, in either order): read as UTF-8, such a map would
  // convert nothing and seem to succeed.
  void LoadText(TextBuffer text);
  // Fills `lines` with a copy of `input`, line for line: a line holding a
  // terminator (a lone CR, U+2028) stays one line, and an empty last line
  // stays. Throws ConversionError, naming the line, unless each is UTF-8.
  void LoadLines(std::span<const std::string> input);
  // The converted map as text: every line followed by a line feed.
  std::string OutputText() const;

  // The encoding LoadBytes reads the map in; the converted map is written
  // back in the same form. UTF-8 unless set.
  void SetEncoding(Encoding encoding) { encoding_ = encoding; }
  // The form the map was read in, once loaded.
  const TextForm& form() const { return form_; }
  // Loads the bytes of a map in the encoding set. UTF-8 goes to LoadText
  // as it is; other encodings are decoded to UTF-8 first. With kAuto it
  // says which encoding it chose. Throws ConversionError for bytes not
  // valid in the encoding.
  void LoadBytes(TextBuffer bytes);
  // Encodes the converted map in the form it was read in and hands the
  // bytes to `write` in pieces (a UTF-16 byte-order mark first); returns
  // false as soon as `write` does. Throws ConversionError for a character
  // the form cannot hold.
  bool WriteBytes(const std::function<bool(std::string_view bytes)>& write) const;
  // All of those bytes: OutputText encoded.
  std::string OutputBytes() const;

  // What the conversion did, read from the map as it stands: call it once
  // every conversion step has run, so that it sees them all. One walk over
  // the map.
  t3dconv::MapSummary Summarize() const;

  // The map, one line per element. Read-only: the converter changes it
  // through SetLine and InsertLine only, so that no insertion goes uncounted.
  const LineBuffer& lines = buffer_;
  // Lines inserted since the pass began: view line i stands at i + lineOffset.
  int64_t lineOffset = 0;
  // The light tags and events the lightning handlers recorded, for the
  // links after the pass. The tags count as a set: through a run of
  // unclosed blocks each text of a tag line is recorded once, not once for
  // every lightning actor above it.
  std::vector<std::string> lightTags;
  std::vector<S_RLEvent> rlEvents;
  // The item table of whole class references as they stand in a spawn
  // pool, built once for every converter.
  const TextMap<std::string>& angrealClassMap;
  // What the lightning links did: lights renamed DistanceLightning, and
  // ambient sounds given re-check times.
  struct {
    size_t lights = 0;
    size_t sounds = 0;
  } linked;
  // The most lines the lightning links may add to one map. An ambient sound
  // gets two lines for each random-lightning actor firing the event it
  // carries, so the links grow with the product of the two counts: 20,000 of
  // each would add 800 million lines. Past this limit, which no real map
  // approaches, ProcessLightningEvents ends the run with an error naming the
  // event before it adds a line, rather than filling the memory. Tests
  // lower it.
  static constexpr size_t kLinkLineLimit = 10'000'000;
  size_t link_line_limit = kLinkLineLimit;
  // How the conversion may spend threads and memory (see large_map.h).
  const Tuning& tuning() const { return tuning_; }
  // Whether the pass can hand on the lines it is done with: for a map that
  // uses threads (UsesThreads), written as UTF-8. Smaller maps gain nothing.
  bool CanHandOnLines() const;
  // Has the pass hand the lines it is done with to `to` as it goes (see
  // FinishedLines), when CanHandOnLines. Call it once the map is loaded,
  // before the pass. `to` must stay until StopHandingOnLines or the
  // converter's end.
  void HandFinishedLinesTo(FinishedLines& to);
  // No line is handed on after this, and no Stop is called.
  void StopHandingOnLines();

  // Where the conversion reports its progress as numbers, and learns of a
  // cancel (see progress.h); nullptr, the default: nowhere. `hook` must
  // outlive the conversion.
  void SetProgressHook(ProgressHook* hook) { progress_hook_ = hook; }
  ProgressHook* progress_hook() const { return progress_hook_; }

  // The records the lightning handlers will make in the pass, told from
  // the lines as they stand before it (handlers/lightning.cc); nothing when
  // some handler may change a lightning actor's lines before its own
  // handler reads them, or when the map has more than `most_actors`
  // lightning actors.
  std::optional<LightningRecords> PredictLightningRecords(size_t most_actors = SIZE_MAX) const;

  // The lines handlers have looked at so far: the whole block of each that
  // works line by line, and what each run visited. It grows with the map,
  // however its blocks are closed; tests check that it does.
  size_t LinesScanned() const { return lines_scanned_ + (run_ ? run_->visits() : 0); }

 protected:
  // Inserts `text` at `pos`; the line there and all below move down by one.
  // The one way a line is added to the map: each insertion is counted in
  // `count`, the count that the walk in progress keeps to find its lines
  // again, which for the pass and its handlers is lineOffset.
  void InsertLine(size_t pos, std::string_view text, int64_t& count);
  void InsertLine(size_t pos, std::string_view text) { InsertLine(pos, text, lineOffset); }
  // Rewrites line `pos` when `text` holds a new version of it.
  void SetLine(size_t pos, const std::optional<std::string>& text);
  // Rewrites line `pos` to `text`, which the buffer copies.
  void SetLineText(size_t pos, std::string_view text);

  // Reads a number from line `pos`, ending the run when it is not one.
  // Handlers read their numbers before inserting any line, so that the
  // input line named in the error is the right one.
  int32_t ReadInt32(size_t pos, std::string_view text) const;
  float ReadFloat(size_t pos, std::string_view text) const;
  // Ends the run with `reason`, a value that is not the number it must be
  // (kInvalidNumber), naming the input line that stands at buffer position
  // `pos` (a line at or below the current one of the pass).
  [[noreturn]] void FailAt(size_t pos, const std::string& reason) const;

  // The run of unclosed blocks that the handler of the block from `index`
  // to `end` (its End Actor line, 0 for none) works through, or nullptr
  // when it goes over its block line by line.
  UnclosedRun* RunFor(size_t index, size_t end);

  void Say(std::string_view message) const;

 private:
  // A step of parseT3D (pass.cc): what the rule of `line`, now at `pos`,
  // does.
  void ApplyRule(const RuleLine& line, size_t pos);
  // Before the rule of view line `view`: the run of unclosed blocks in
  // hand, if any, is made final above it, or ended past its end.
  void SweepRunTo(size_t view);
  void RenameItemClass(size_t pos, std::string_view text);
  // Hands on the lines above `pos` when it holds an opening line and enough
  // lines have come since the last time.
  void HandOnLinesAbove(size_t pos);
  // The lines handed on carry their lightning links (early_links.h). Before
  // the pass: tells the records, and sets the marks looking, or hands on
  // nothing when the records cannot be told. During it: the links of the
  // lines above `pos`, those not yet handed on. After it, before the links are made: true when linked
  // lines were handed on and the links will make them so (the writer is
  // then done with the lines); once they are made, checks them.
  void PrepareToLinkEarly();
  // The marks of " Tag=" in the lines above `pos` not yet handed on, and
  // the hashes of their values: from the thread when it is done, otherwise
  // looked for here and kept in `found`.
  std::pair<std::span<const char* const>, std::span<const size_t>> MarksAbove(size_t pos, TagMarkList& found);
  bool PrepareLinksOfLinesHandedOn(const LinkingLines& linking);
  // The lines of the map that link by `tag_links`, for ProcessLightningEvents;
  // `told`: those the batches handed on walked are taken from them.
  LinkingLines FindLinkingLinesOfMap(const TagLinks& tag_links, const TagMarkList& tag_marks,
                                     bool told) const;
  void CheckLinksOfLinesHandedOn();
  // Ends the handing on, and the writing of what was handed on.
  void StopWritingEarly();
  // Whether a line in [from, to) holds "End Actor".
  bool HoldsEndActor(size_t from, size_t to) const;
  // The two steps of ApplyRenames.
  void RenameClassesAsRead(const RenameTable& renames);
  void RenamePackagesEverywhere(const RenameTable& renames);
  // Readies the pass for the lines just given to the buffer, of which
  // `rules` are those some rule applies to.
  void TakeLines(std::span<const LineRef> view, RuleLines rules);
  // LoadText for text known to be valid.
  void LoadValidText(TextBuffer text);
  // Gives the buffer `text` and readies the pass for its lines. Returns
  // how many bytes at its start the walk found to be ASCII.
  size_t AssignText(TextBuffer text);
  // Where " Tag=" stands in the map's text as read: the only places a line
  // still as read can link to lightning. StartFindingTagMarks sets a thread
  // looking for them while the pass goes on, when the map is large (an
  // invalid future otherwise); TakeTagMarks gives what it found, or looks
  // for them itself.
  std::future<TagMarkList> StartFindingTagMarks() const;
  TagMarkList TakeTagMarks();

  MessageSink messages_;
  ProgressHook* progress_hook_ = nullptr;
  Tuning tuning_;
  FinishedLines* finished_lines_ = nullptr;  // none: nothing is handed on
  size_t lines_handed_on_ = 0;
  bool hand_on_ended_ = false;  // no more lines are handed on
  // With early links: where in the text the lines not handed on start.
  const char* text_handed_on_ = nullptr;
  // The links of the lines handed on, when the records can be told.
  std::unique_ptr<EarlyLinks> early_links_;
  bool early_links_checked_ = false;
  // Where the polygon handler puts a line together, kept from one line to
  // the next: most polygon lines of a large map are rewritten.
  std::string polygon_line_;
  Encoding encoding_ = Encoding::kUtf8;
  TextForm form_;
  // What the pass will visit: the lines some rule applies to, and the
  // number of lines of the map as read.
  struct {
    RuleLines lines;
    size_t view_count = 0;
  } rule_lines_;
  // The run of unclosed blocks in hand, and the lines looked at outside
  // runs and in the runs ended.
  std::unique_ptr<UnclosedRun> run_;
  size_t lines_scanned_ = 0;
  // The marks looked for during the pass (StartFindingTagMarks), and once
  // found, for ProcessLightningEvents.
  std::future<TagMarkList> pending_tag_marks_;
  std::optional<TagMarkList> tag_marks_;
  // Whether the lines came from LoadLines. Their text is the lines joined by
  // line feeds, and a line may hold a CR or U+2028 of its own, so where a
  // line ends cannot be told from the text: the links then walk the lines.
  bool lines_given_ = false;
};

}  // namespace t3d
