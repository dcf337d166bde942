/*
 * Turns conversion results into flat byte records and back. RecordOf writes an outcome number and,
 * for a converted map, its summary; ResultsOf reads any number of such records laid end to end,
 * with nothing between them. The format carries no field names or tags, so each Read function must
 * take fields in exactly the order its Write partner puts them. Read errors stick in the
 * RecordReader: after the first one every read gives zero or an empty text, and callers test
 * Failed() before keeping what they read.
 */
#include "result_record.h"

#include <charconv>
#include <optional>

namespace t3dconv_web {

namespace {

// Every field is its length or value in decimal followed by ':' (a number)
// or by ':' and that many bytes (a text): names may hold any byte.
class RecordWriter {
 public:
  void Number(size_t value) { out_ += std::to_string(value) + ':'; }
  // The length counts bytes, not characters: "maps" becomes "4:maps". A ':' or digit inside the
  // text is harmless, as the reader skips by length and never searches for an end.
  void Text(std::string_view text) {
    Number(text.size());
    out_ += text;
  }
  // Moves the bytes out, so it is the last call on a writer.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// Reads fields from the front of a view, dropping each one as it is taken.
class RecordReader {
 public:
  explicit RecordReader(std::string_view in) : in_(in) {}

  // Also true after a failure, which empties the input; only Failed() tells the two apart.
  bool AtEnd() const { return in_.empty(); }
  bool Failed() const { return failed_; }

  size_t Number() {
    size_t value = 0;
    const auto [end, error] = std::from_chars(in_.data(), in_.data() + in_.size(), value);
    // Refuses a missing or overflowing number, and one whose digits run to the end of the input
    // without a ':'. The end is tested before *end is read, which would otherwise lie past the
    // view.
    if (error != std::errc() || end == in_.data() + in_.size() || *end != ':') return Fail();
    in_.remove_prefix(static_cast<size_t>(end - in_.data()) + 1);
    return value;
  }
  std::string Text() {
    const size_t size = Number();
    // A length beyond the bytes left fails the whole read rather than giving a shortened text:
    // "9:maps" yields an empty string and sets the failure.
    if (failed_ || size > in_.size()) return (Fail(), std::string());
    std::string text(in_.substr(0, size));
    in_.remove_prefix(size);
    return text;
  }

 private:
  size_t Fail() {
    failed_ = true;
    in_ = {};
    return 0;
  }

  // A view, not a copy: the caller's bytes must outlive the reader.
  std::string_view in_;
  bool failed_ = false;
};

void WriteNeeds(RecordWriter& out, const t3dconv::MapNeeds& needs) {
  out.Number(needs.packages.size());
  for (const t3dconv::PackageNeed& package : needs.packages) {
    out.Text(package.package);
    out.Number(package.unreal ? 1 : 0);
    out.Number(package.references);
    out.Number(package.kinds.size());
    for (const t3dconv::KindCount& kind : package.kinds) {
      out.Text(kind.kind);
      out.Number(kind.references);
    }
  }
  out.Number(needs.surfaceTextures.size());
  for (const t3dconv::TextureUse& texture : needs.surfaceTextures) {
    out.Text(texture.name);
    out.Number(texture.polygons);
  }
  out.Number(needs.untexturedPolygons);
}

t3dconv::MapNeeds ReadNeeds(RecordReader& in) {
  t3dconv::MapNeeds needs;
  // The count comes from the input and may be far too large, so nothing is reserved for it; the
  // loop stops at the first failed read, leaving at most one half-filled entry.
  for (size_t n = in.Number(); n > 0 && !in.Failed(); --n) {
    t3dconv::PackageNeed& package = needs.packages.emplace_back();
    package.package = in.Text();
    package.unreal = in.Number() != 0;
    package.references = in.Number();
    for (size_t k = in.Number(); k > 0 && !in.Failed(); --k) {
      t3dconv::KindCount& kind = package.kinds.emplace_back();
      kind.kind = in.Text();
      kind.references = in.Number();
    }
  }
  for (size_t n = in.Number(); n > 0 && !in.Failed(); --n) {
    t3dconv::TextureUse& texture = needs.surfaceTextures.emplace_back();
    texture.name = in.Text();
    texture.polygons = in.Number();
  }
  needs.untexturedPolygons = in.Number();
  return needs;
}

void WriteSummary(RecordWriter& out, const t3dconv::MapSummary& summary) {
  out.Number(summary.converted.size());
  for (const t3dconv::ClassChange& change : summary.converted) {
    out.Text(change.from);
    out.Text(change.to);
    out.Number(change.actors);
  }
  out.Number(summary.unchanged.size());
  for (const t3dconv::ClassCount& count : summary.unchanged) {
    out.Text(count.name);
    out.Number(count.actors);
  }
  WriteNeeds(out, summary.needs);
}

t3dconv::MapSummary ReadSummary(RecordReader& in) {
  t3dconv::MapSummary summary;
  for (size_t n = in.Number(); n > 0 && !in.Failed(); --n) {
    t3dconv::ClassChange& change = summary.converted.emplace_back();
    change.from = in.Text();
    change.to = in.Text();
    change.actors = in.Number();
  }
  for (size_t n = in.Number(); n > 0 && !in.Failed(); --n) {
    t3dconv::ClassCount& count = summary.unchanged.emplace_back();
    count.name = in.Text();
    count.actors = in.Number();
  }
  summary.needs = ReadNeeds(in);
  return summary;
}

// The outcomes as numbers in a record; 3 stands for a map not tried.
constexpr size_t kNotTried = 3;

std::optional<t3dconv::Outcome> OutcomeOf(size_t value) {
  switch (value) {
    case 0:
      return t3dconv::Outcome::kConverted;
    case 1:
      return t3dconv::Outcome::kSkipped;
    case 2:
      return t3dconv::Outcome::kFailed;
    default:
      return std::nullopt;
  }
}

// The inverse of OutcomeOf: a number changed in one must change in the other.
size_t ValueOf(t3dconv::Outcome outcome) {
  switch (outcome) {
    case t3dconv::Outcome::kConverted:
      return 0;
    case t3dconv::Outcome::kSkipped:
      return 1;
    case t3dconv::Outcome::kFailed:
      break;
  }
  return 2;
}

// A kind of error that gives `outcome`: a record keeps the outcome alone.
t3dconv::ErrorKind KindOf(t3dconv::Outcome outcome) {
  switch (outcome) {
    case t3dconv::Outcome::kConverted:
      return t3dconv::ErrorKind::kNone;
    case t3dconv::Outcome::kSkipped:
      return t3dconv::ErrorKind::kSkippedNotAFile;
    case t3dconv::Outcome::kFailed:
      break;
  }
  return t3dconv::ErrorKind::kCannotRead;
}

}  // namespace

std::string RecordOf(const t3dconv::Result& result) {
  RecordWriter out;
  out.Number(ValueOf(result.outcome()));
  // A skipped or failed map is its outcome alone, "1:" or "2:". A converted map with an empty
  // summary is "0:0:0:0:0:0:", the outcome and then five zeros for the four lists and the
  // untextured polygons.
  if (result.outcome() == t3dconv::Outcome::kConverted) WriteSummary(out, result.summary);
  return out.Take();
}

std::vector<RecordedResult> ResultsOf(std::string_view records) {
  std::vector<RecordedResult> results;
  RecordReader in(records);
  while (!in.AtEnd()) {
    RecordedResult recorded;
    const size_t value = in.Number();
    const std::optional<t3dconv::Outcome> outcome = OutcomeOf(value);
    // Failure is tested along with the value because a failed Number() gives 0, which would
    // otherwise pass for a converted map.
    if (in.Failed() || (!outcome && value != kNotTried)) break;
    recorded.tried = outcome.has_value();
    if (outcome) recorded.result.errorKind = KindOf(*outcome);
    if (outcome == t3dconv::Outcome::kConverted) recorded.result.summary = ReadSummary(in);
    // Drops a result whose summary broke off midway; those read before it are kept.
    if (in.Failed()) break;
    results.push_back(std::move(recorded));
  }
  return results;
}

std::vector<std::string> NamesOf(std::string_view names) {
  std::vector<std::string> read;
  RecordReader in(names);
  while (!in.AtEnd()) {
    std::string name = in.Text();
    // An empty name, "0:", is no failure and keeps its place in the list, so later names stay in
    // step with their records.
    if (in.Failed()) break;
    read.push_back(std::move(name));
  }
  return read;
}

}  // namespace t3dconv_web
