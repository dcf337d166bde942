// The library as the page's worker calls it from JavaScript: plain C
// functions over t3dconv.h, taking and giving bytes in the module's memory.
//
// One conversion is a WebConversion, which holds its output, its summary as
// the library's JSON and its record for the campaign total until the
// worker has copied them out and releases it. Messages ("Info: Processing
// 40%") go to the module's onMessage as they come, on the same thread, so
// the worker can report the progress of a large map while it converts.
//
// Everything here goes through the library's C++ interface and nothing
// else, so that these functions can later become thin calls of its C one.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/renames_template.h"
#include "result_record.h"
#include "t3dconv/t3dconv.h"

namespace {

struct Conversion {
  std::string output;
  std::string summary_json;
  std::string record;
  std::string encoding_name;
};

// Hands one message to the module's onMessage, when the worker set one.
EM_JS(void, SendMessage, (const char* text, size_t size), {
  if (Module["onMessage"]) Module["onMessage"](UTF8ToString(text, size));
});

void Forward(std::string_view line) { SendMessage(line.data(), line.size()); }

// The options of a conversion; an empty optional when the renames are at
// fault (`error` then says where) or the encoding is unknown.
std::optional<t3dconv::MapOptions> OptionsFor(std::string_view encoding, bool use_threads,
                                              std::string_view renames_name, std::string_view renames,
                                              std::string& error) {
  t3dconv::MapOptions options;
  const std::optional<t3dconv::Encoding> parsed = t3dconv::ParseEncoding(encoding);
  if (!parsed) {
    error = "unknown encoding: " + std::string(encoding);
    return std::nullopt;
  }
  options.encoding = *parsed;
  options.summarize = true;
  options.useThreads = use_threads;
  options.messages = Forward;
  if (!renames.empty()) {
    const t3dconv::Result added = options.renames.Add(renames_name, renames);
    if (!added.ok()) {
      error = added.error;
      return std::nullopt;
    }
  }
  return options;
}

// The map converted in memory, its result named as the file the page
// offers for download, which the library's summaries and totals tell.
Conversion* Convert(std::string_view name, std::string_view bytes, const t3dconv::MapOptions& options) {
  auto* conversion = new Conversion;
  t3dconv::Result result = t3dconv::ConvertMap(bytes, options);
  conversion->output = std::move(result.output);
  conversion->encoding_name = result.encodingName;
  result.outputPath = t3dconv::OutputPathFor(name);
  conversion->summary_json = t3dconv::SummaryJson(std::string(name), result);
  conversion->record = t3dconv_web::RecordOf(result);
  return conversion;
}

// Where the functions below keep a text they give back until the next call.
std::string& LastText() {
  static std::string text;
  return text;
}

const char* Give(std::string text) {
  LastText() = std::move(text);
  return LastText().c_str();
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// The classes that the maps left unchanged, added up, in the order of a
// map's summary: the largest count first, then by name.
std::string UnchangedJson(const std::vector<t3dconv_web::RecordedResult>& results) {
  std::vector<t3dconv::ClassCount> counts;
  for (const t3dconv_web::RecordedResult& recorded : results) {
    for (const t3dconv::ClassCount& count : recorded.result.summary.unchanged) {
      auto same =
          std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.name == count.name; });
      if (same == counts.end()) same = counts.insert(counts.end(), {count.name, 0});
      same->actors += count.actors;
    }
  }
  std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
    return a.actors != b.actors ? a.actors > b.actors : a.name < b.name;
  });
  std::string json = "[";
  for (const t3dconv::ClassCount& count : counts) {
    if (json.size() > 1) json += ", ";
    json += "{\"class\": ";
    AppendJsonString(json, count.name);
    json += ", \"actors\": " + std::to_string(count.actors) + "}";
  }
  return json + "]";
}

}  // namespace

extern "C" {

// Converts `size` bytes at `bytes`, the map `name` (its path in a dropped
// folder), read in `encoding` ("auto", "utf-8"...), with the renames file
// `renames` (none when empty) named `renames_name`. Gives the conversion,
// failed or not, or null when memory ran out; or null after sending an
// "Error: " message when the options are at fault. `use_threads` is the
// library's option: the module is built without threads, so the library
// finds none to start and does all on the caller's, which the page asks
// for at once (0), and the tests check by asking for threads (1).
EMSCRIPTEN_KEEPALIVE Conversion* t3dconv_web_convert(const char* name, const char* bytes, size_t size,
                                                     const char* encoding, int use_threads,
                                                     const char* renames_name, const char* renames,
                                                     size_t renames_size) {
  try {
    std::string error;
    const std::optional<t3dconv::MapOptions> options =
        OptionsFor(encoding, use_threads != 0, renames_name, std::string_view(renames, renames_size), error);
    if (!options) {
      Forward("Error: " + error);
      return nullptr;
    }
    return Convert(name, std::string_view(bytes, size), *options);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

EMSCRIPTEN_KEEPALIVE const char* t3dconv_web_output(const Conversion* c) { return c->output.data(); }
EMSCRIPTEN_KEEPALIVE size_t t3dconv_web_output_size(const Conversion* c) { return c->output.size(); }
EMSCRIPTEN_KEEPALIVE const char* t3dconv_web_summary_json(const Conversion* c) {
  return c->summary_json.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* t3dconv_web_record(const Conversion* c) { return c->record.data(); }
EMSCRIPTEN_KEEPALIVE size_t t3dconv_web_record_size(const Conversion* c) { return c->record.size(); }
EMSCRIPTEN_KEEPALIVE const char* t3dconv_web_encoding_name(const Conversion* c) {
  return c->encoding_name.c_str();
}
EMSCRIPTEN_KEEPALIVE void t3dconv_web_release(Conversion* c) { delete c; }

// Checks a renames file: "" when it is right, else "NAME:LINE: reason".
EMSCRIPTEN_KEEPALIVE const char* t3dconv_web_check_renames(const char* name, const char* text, size_t size) {
  try {
    t3dconv::Renames renames;
    return Give(renames.Add(name, std::string_view(text, size)).error);
  } catch (const std::bad_alloc&) {
    return Give(std::string(name) + ": out of memory");
  }
}

// The total of the maps whose records are joined in `records`, as a JSON
// array: the library's TotalJson, then the classes left unchanged.
EMSCRIPTEN_KEEPALIVE const char* t3dconv_web_total_json(const char* records, size_t size) {
  const std::vector<t3dconv_web::RecordedResult> results =
      t3dconv_web::ResultsOf(std::string_view(records, size));
  t3dconv::RunTotal total;
  for (const t3dconv_web::RecordedResult& recorded : results) {
    if (recorded.tried) {
      total.Add(recorded.result);
    } else {
      ++total.notTried;
    }
  }
  return Give("[" + t3dconv::TotalJson(total) + ", " + UnchangedJson(results) + "]");
}

// The starter renames file of the maps whose records are joined in
// `records`, named in `names` (NamesOf, in the same order): the command
// line's --renames-template of the same maps, made of those converted. Its
// size is t3dconv_web_last_size(): a package's name is the map's bytes, as
// the command line writes them, which need not be UTF-8.
EMSCRIPTEN_KEEPALIVE const char* t3dconv_web_renames_template(const char* records, size_t size,
                                                              const char* names, size_t names_size) {
  const std::vector<t3dconv_web::RecordedResult> results =
      t3dconv_web::ResultsOf(std::string_view(records, size));
  const std::vector<std::string> map_names = t3dconv_web::NamesOf(std::string_view(names, names_size));
  t3d::RenamesTemplate renames_template;
  for (size_t i = 0; i < results.size() && i < map_names.size(); ++i) {
    const t3dconv_web::RecordedResult& recorded = results[i];
    if (recorded.tried && recorded.result.outcome() == t3dconv::Outcome::kConverted) {
      renames_template.Add(map_names[i], recorded.result.summary);
    }
  }
  return Give(renames_template.Text());
}

// The size of the text the last call above gave.
EMSCRIPTEN_KEEPALIVE size_t t3dconv_web_last_size() { return LastText().size(); }

// What a name's output is called: "maps/e1.t3d" -> "maps/e1-Unreal.t3d".
EMSCRIPTEN_KEEPALIVE const char* t3dconv_web_output_path(const char* name) {
  return Give(t3dconv::OutputPathFor(name));
}

EMSCRIPTEN_KEEPALIVE const char* t3dconv_web_version() { return t3dconv::LibraryVersion(); }

}  // extern "C"
