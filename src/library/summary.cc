// The summary of a converted map in words and as JSON, and the run's total.

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "converter/text_lines.h"
#include "library/printable.h"
#include "t3dconv/t3dconv.h"

namespace t3dconv {

namespace {

std::string Count(size_t n) { return std::to_string(n); }

// "1 map", "2 maps", "0 maps".
std::string CountOf(size_t n, const std::string& one, const std::string& many) {
  return Count(n) + " " + (n == 1 ? one : many);
}

// The width a summary's line keeps to: a list that would run past it is
// written one item on a line.
constexpr size_t kReadableWidth = 100;

// The lines of a list: `head` (such as "  converted:") and the items
// joined by ", " on one line when it fits in kReadableWidth, or else
// `head` alone and each item on a line of its own, indented below it;
// `head` and `empty` when there are no items.
void AppendList(std::vector<std::string>& lines, std::string head, std::vector<std::string> items,
                std::string_view empty = "none") {
  if (items.empty()) {
    lines.push_back(head.append(" ").append(empty));
    return;
  }
  size_t joined = head.size();
  for (const std::string& item : items) joined += 2 + item.size();
  if (joined <= kReadableWidth) {
    std::string line = std::move(head);
    line.reserve(joined);
    for (size_t i = 0; i < items.size(); ++i) line.append(i == 0 ? " " : ", ").append(items[i]);
    lines.push_back(std::move(line));
    return;
  }
  lines.push_back(std::move(head));
  for (std::string& item : items) lines.push_back("    " + std::move(item));
}

// "5 Lightning -> DynamicAmbientSound", "1 WOTZoneInfo -> ZoneInfo".
std::vector<std::string> ChangeItems(const std::vector<ClassChange>& changes) {
  std::vector<std::string> items;
  items.reserve(changes.size());
  for (const ClassChange& change : changes) {
    items.push_back(Count(change.actors) + " " + change.from + " -> " + change.to);
  }
  return items;
}

// "2 Brush", "1 PlayerStart".
std::vector<std::string> CountItems(const std::vector<ClassCount>& counts) {
  std::vector<std::string> items;
  items.reserve(counts.size());
  for (const ClassCount& count : counts) items.push_back(Count(count.actors) + " " + count.name);
  return items;
}

// The escape JSON has for the character at `text[i]`, or nothing when it
// needs none: quotes, backslashes and C0 control characters, which JSON
// strings must escape, and what a terminal would obey, DEL and the C1
// controls (U+0080 to U+009F, C2 followed by 80 to 9F), as \u escapes,
// which JSON readers decode to the same characters.
std::string_view JsonEscapeAt(std::string_view text, size_t i, char (&escape)[7]) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto c = static_cast<unsigned char>(text[i]);
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
  if (c >= 0x20 && c != 0x7F && !c1) return {};
  const auto control = c1 ? static_cast<unsigned char>(text[i + 1]) : c;
  std::copy_n("\\u00", 4, escape);
  escape[4] = kHex[control >> 4];
  escape[5] = kHex[control & 15];
  return std::string_view(escape, 6);
}

// Appends the valid UTF-8 `text` to `out`, with the escapes of
// JsonEscapeAt; the text between them goes in one piece.
void AppendJsonChars(std::string& out, std::string_view text) {
  char escape[7];
  size_t plain = 0;  // text[plain, i) is yet to be copied as it is
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view escaped = JsonEscapeAt(text, i, escape);
    if (escaped.empty()) continue;
    out.append(text.substr(plain, i - plain)).append(escaped);
    // A C1 control is two bytes.
    if (static_cast<unsigned char>(text[i]) == 0xC2) ++i;
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

// Appends `text` as a JSON string. Text from a map is valid UTF-8 and keeps
// its characters; a byte that begins no valid character (a file name may
// hold one) becomes U+FFFD, since JSON text must be Unicode.
void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  while (std::optional<t3d::Utf8Error> error = t3d::FindInvalidUtf8(text)) {
    AppendJsonChars(out, text.substr(0, error->offset));
    out += "\xEF\xBF\xBD";
    text.remove_prefix(error->offset + 1);
  }
  AppendJsonChars(out, text);
  out.push_back('"');
}

// "UnrealI (Class: 12)", "UPak (Class: 4, Sound: 1)": the packages of
// `needs` that are Unreal's own (`unreal`) or not, each kind as the map
// writes it, so that a designer finds it by its name.
std::vector<std::string> PackageItems(const MapNeeds& needs, bool unreal) {
  std::vector<std::string> items;
  for (const PackageNeed& package : needs.packages) {
    if (package.unreal != unreal) continue;
    std::string item = package.package;
    item += " (";
    for (size_t i = 0; i < package.kinds.size(); ++i) {
      if (i > 0) item += ", ";
      item.append(package.kinds[i].kind).append(": ").append(Count(package.kinds[i].references));
    }
    item += ')';
    items.push_back(std::move(item));
  }
  return items;
}

// "812 polygons use 37 textures, 1 polygon has no texture", either part
// only when it counts something.
std::string SurfacesInWords(const MapNeeds& needs) {
  std::string text;
  if (const size_t textured = needs.TexturedPolygons(); textured > 0) {
    text = CountOf(textured, "polygon uses ", "polygons use ") +
           CountOf(needs.surfaceTextures.size(), "texture", "textures");
  }
  if (needs.untexturedPolygons > 0) {
    if (!text.empty()) text += ", ";
    text += CountOf(needs.untexturedPolygons, "polygon has", "polygons have") + " no texture";
  }
  return text;
}

// About the size of the "needs" object of `needs` in JSON, a little more
// for names that need no escapes: the room to reserve for it, so that the
// JSON of a map naming a million packages is not copied as it grows.
size_t NeedsJsonSize(const MapNeeds& needs) {
  constexpr size_t kPerPackage = 80;  // the keys, "false", counts of a few digits
  constexpr size_t kPerKind = 16;
  constexpr size_t kPerTexture = 32;
  size_t size = 128;
  for (const PackageNeed& package : needs.packages) {
    size += kPerPackage + package.package.size();
    for (const KindCount& kind : package.kinds) size += kPerKind + kind.kind.size();
  }
  for (const TextureUse& texture : needs.surfaceTextures) size += kPerTexture + texture.name.size();
  return size;
}

// Appends the "needs" object of the JSON summaries.
void AppendNeedsJson(std::string& json, const MapNeeds& needs) {
  json.reserve(json.size() + NeedsJsonSize(needs));
  json += "\"needs\": {\"packages\": [";
  for (size_t i = 0; i < needs.packages.size(); ++i) {
    const PackageNeed& package = needs.packages[i];
    json += i == 0 ? "{\"package\": " : ", {\"package\": ";
    AppendJsonString(json, package.package);
    json += package.unreal ? ", \"unreal\": true" : ", \"unreal\": false";
    json += ", \"references\": ";
    json += Count(package.references);
    json += ", \"kinds\": {";
    for (size_t k = 0; k < package.kinds.size(); ++k) {
      if (k > 0) json += ", ";
      AppendJsonString(json, package.kinds[k].kind);
      json += ": ";
      json += Count(package.kinds[k].references);
    }
    json += "}}";
  }
  json += "], \"surface_textures\": [";
  for (size_t i = 0; i < needs.surfaceTextures.size(); ++i) {
    json += i == 0 ? "{\"name\": " : ", {\"name\": ";
    AppendJsonString(json, needs.surfaceTextures[i].name);
    json += ", \"polygons\": ";
    json += Count(needs.surfaceTextures[i].polygons);
    json += "}";
  }
  json += "], \"untextured_polygons\": " + Count(needs.untexturedPolygons) + "}";
}

// Appends the list of `counts` as JSON: [{"class": ..., "actors": N}, ...].
void AppendClassCountsJson(std::string& json, const std::vector<ClassCount>& counts) {
  json += '[';
  for (size_t i = 0; i < counts.size(); ++i) {
    json += i == 0 ? "{\"class\": " : ", {\"class\": ";
    AppendJsonString(json, counts[i].name);
    json += ", \"actors\": " + Count(counts[i].actors) + "}";
  }
  json += ']';
}

// The note of a map holding no actor of a class the built-in conversion
// handles.
constexpr std::string_view kNoSourceGameActors =
    "  note: no actor of the source game's classes was found; is this a map of another game?";

// The lines of the text summary, which quote paths and class names, ready
// for a terminal.
std::vector<std::string> PrintableLines(std::vector<std::string> lines) {
  for (std::string& line : lines) line = t3d::Printable(line);
  return lines;
}

}  // namespace

size_t MapSummary::ActorsConverted() const {
  size_t total = 0;
  for (const ClassChange& change : converted) total += change.actors;
  return total;
}

std::vector<std::string> NeedsText(const MapNeeds& needs) {
  std::vector<std::string> lines;
  const size_t to_port = needs.PackagesToPort();
  if (to_port > 0) {
    AppendList(lines, "  needs: " + CountOf(to_port, "package", "packages") + " to port:",
               PackageItems(needs, false));
  }
  if (to_port < needs.packages.size()) AppendList(lines, "  uses from Unreal:", PackageItems(needs, true));
  if (const std::string surfaces = SurfacesInWords(needs); !surfaces.empty()) {
    lines.push_back("  surfaces: " + surfaces);
  }
  return PrintableLines(std::move(lines));
}

std::vector<std::string> SummaryText(const std::string& mapPath, const Result& result, bool dryRun) {
  switch (result.outcome()) {
    case Outcome::kSkipped:
      return PrintableLines({"Summary: " + mapPath + " skipped: " + result.error});
    case Outcome::kFailed:
      return PrintableLines({"Summary: " + mapPath + " failed" +
                             (result.errorLine > 0 ? " at line " + Count(result.errorLine) : std::string()) +
                             (result.error.empty() ? std::string() : ": " + result.error)});
    case Outcome::kConverted:
      break;
  }
  const MapSummary& summary = result.summary;
  std::vector<std::string> lines = {"Summary: " + mapPath + " -> " + result.outputPath +
                                    (dryRun ? " (dry run, not written)" : "")};
  AppendList(lines, "  converted:", ChangeItems(summary.converted));
  // Most maps link nothing, and a line of zeros would say nothing.
  if (summary.linkedLights > 0 || summary.linkedSounds > 0) {
    lines.push_back("  linked: " + CountOf(summary.linkedLights, "light", "lights") +
                    " -> DistanceLightning, " + CountOf(summary.linkedSounds, "sound", "sounds") +
                    " given re-check times");
  }
  AppendList(lines, "  unchanged classes:", CountItems(summary.unchanged));
  lines.push_back("  lines: " + Count(summary.linesRead) + " read, " + Count(summary.linesRewritten) +
                  " rewritten, " + Count(summary.linesAdded) + " added");
  lines = PrintableLines(std::move(lines));
  for (std::string& line : NeedsText(summary.needs)) lines.push_back(std::move(line));
  // A map of another game's editor converts without an error, and only
  // this tells the designer why nothing in it changed.
  if (summary.sourceGameActors == 0) lines.push_back(std::string(kNoSourceGameActors));
  return lines;
}

std::string SummaryJson(const std::string& mapPath, const Result& result, bool dryRun) {
  static constexpr const char* kOutcomes[] = {"converted", "skipped", "failed"};
  std::string json = "{\"map\": ";
  AppendJsonString(json, mapPath);
  json += ", \"output\": ";
  AppendJsonString(json, result.outputPath);
  json += ", \"outcome\": \"";
  json += kOutcomes[static_cast<int>(result.outcome())];
  json += "\", \"written\": ";
  json += result.outcome() == Outcome::kConverted && !dryRun ? "true" : "false";
  if (result.outcome() != Outcome::kConverted) {
    json += ", \"reason\": ";
    AppendJsonString(json, result.error);
  }
  if (result.outcome() == Outcome::kFailed) {
    // "error" repeats the reason, for readers that look for it there.
    json += ", \"error\": ";
    AppendJsonString(json, result.error);
    json += ", \"line\": " + Count(result.errorLine) + "}";
    return json;
  }
  if (result.outcome() == Outcome::kSkipped) return json + "}";
  const MapSummary& summary = result.summary;
  json += ", \"lines\": {\"read\": " + Count(summary.linesRead) +
          ", \"rewritten\": " + Count(summary.linesRewritten) + ", \"added\": " + Count(summary.linesAdded) +
          "}, \"converted\": [";
  for (size_t i = 0; i < summary.converted.size(); ++i) {
    const ClassChange& change = summary.converted[i];
    json += i == 0 ? "{\"from\": " : ", {\"from\": ";
    AppendJsonString(json, change.from);
    json += ", \"to\": ";
    AppendJsonString(json, change.to);
    json += ", \"actors\": " + Count(change.actors) + "}";
  }
  json += "], \"unchanged\": ";
  AppendClassCountsJson(json, summary.unchanged);
  json += ", \"links\": {\"lights\": " + Count(summary.linkedLights) +
          ", \"sounds\": " + Count(summary.linkedSounds) +
          "}, \"source_game_actors\": " + Count(summary.sourceGameActors) + ", ";
  AppendNeedsJson(json, summary.needs);
  json += "}";
  return json;
}

namespace {

// Counts the outcome of `result` and the actors it converted in `total`,
// not its needs.
void CountMap(RunTotal& total, const Result& result) {
  switch (result.outcome()) {
    case Outcome::kConverted:
      ++total.converted;
      total.actorsConverted += result.summary.ActorsConverted();
      break;
    case Outcome::kSkipped:
      ++total.skipped;
      break;
    case Outcome::kFailed:
      ++total.failed;
      break;
  }
}

// The classes of `total` and `more` together, each once with its actors
// added up: most actors first, then by name, as a map's are.
std::vector<ClassCount> MergedUnchanged(std::vector<ClassCount> total, const std::vector<ClassCount>& more) {
  total.insert(total.end(), more.begin(), more.end());
  std::sort(total.begin(), total.end(),
            [](const ClassCount& a, const ClassCount& b) { return a.name < b.name; });
  size_t kept = 0;
  for (ClassCount& count : total) {
    if (kept > 0 && total[kept - 1].name == count.name) {
      total[kept - 1].actors += count.actors;
    } else {
      // Not onto itself: a string moved onto itself may be left empty.
      if (&total[kept] != &count) total[kept] = std::move(count);
      ++kept;
    }
  }
  total.resize(kept);
  std::sort(total.begin(), total.end(), [](const ClassCount& a, const ClassCount& b) {
    return a.actors != b.actors ? a.actors > b.actors : a.name < b.name;
  });
  return total;
}

}  // namespace

void RunTotal::Add(const Result& result) {
  CountMap(*this, result);
  if (result.outcome() != Outcome::kConverted) return;
  unchanged = MergedUnchanged(std::move(unchanged), result.summary.unchanged);
  // The first map's needs as they are: the only ones of a run of one.
  if (needs.empty()) {
    needs = result.summary.needs;
  } else {
    needs.Add(result.summary.needs);
  }
}

void RunTotal::Add(Result&& result) {
  CountMap(*this, result);
  if (result.outcome() != Outcome::kConverted) return;
  unchanged = MergedUnchanged(std::move(unchanged), result.summary.unchanged);
  if (needs.empty()) {
    needs = std::move(result.summary.needs);
  } else {
    needs.Add(result.summary.needs);
  }
}

std::string TotalText(const RunTotal& total) {
  const std::string not_tried = total.notTried > 0 ? ", " + Count(total.notTried) + " not tried" : "";
  return "Total: " + CountOf(total.converted, "map", "maps") + " converted, " + Count(total.skipped) +
         " skipped, " + Count(total.failed) + " failed" + not_tried + "; " +
         CountOf(total.actorsConverted, "actor", "actors") + " converted";
}

std::string TotalJson(const RunTotal& total) {
  std::string json = "{\"total\": {\"converted\": " + Count(total.converted) +
                     ", \"skipped\": " + Count(total.skipped) + ", \"failed\": " + Count(total.failed) +
                     ", \"not_tried\": " + Count(total.notTried) +
                     ", \"actors\": " + Count(total.actorsConverted) + ", \"unchanged\": ";
  AppendClassCountsJson(json, total.unchanged);
  json += ", ";
  AppendNeedsJson(json, total.needs);
  json += "}}";
  return json;
}

}  // namespace t3dconv
