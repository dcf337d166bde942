// The C interface (t3dconv_c.h) over the C++ one: handles that hold the
// C++ objects, and guards that keep every exception on this side.

#include <atomic>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "t3dconv/t3dconv.h"
#include "t3dconv/t3dconv_c.h"

// C callers set up conversions, run them and read what came of them through opaque handles.
// Setters pass a small lambda to Setting, which applies it to the FileOptions in the handle. Calls
// that convert or load renames pass one to Returning, which runs it and packs the outcome, good or
// bad, into a result handle. The accessors read that handle, mostly through ResultOf and NeedsOf,
// and the text they return lives inside it, so it must be used or copied before
// t3dconv_result_free. Each handle goes back to the free function of its own type.
struct t3dconv_options {
  t3dconv::FileOptions options;
};

struct t3dconv_renames {
  t3dconv::Renames renames;
};

// Options keep the address of this flag, not a copy, so the handle must outlive every conversion
// run with them. Nothing here sets the flag back to false: once requested, it stays so for later
// conversions with the same options, and a fresh start takes a new handle.
struct t3dconv_cancel {
  std::atomic<bool> requested{false};
};

struct t3dconv_result {
  t3dconv::Result result;
  // What the accessors give that the result does not hold as text.
  std::string summary_json;
  // One need per line, each line ended by a newline, the last one too; empty when there are no
  // needs.
  std::string needs_text;
};

namespace {

// The two interfaces give the same values to their enumerations.
static_assert(static_cast<int>(t3dconv::Encoding::kUtf16BigEndian) == T3DCONV_ENCODING_UTF16BE);
// KindOf, the encoding setter and accessors and the progress callback cast between the
// enumerations without a lookup, so a value added to one must get the same number in the other.
static_assert(static_cast<int>(t3dconv::Encoding::kAuto) == T3DCONV_ENCODING_AUTO);
static_assert(static_cast<int>(t3dconv::ErrorKind::kInternal) == T3DCONV_ERROR_INTERNAL);
static_assert(static_cast<int>(t3dconv::ErrorKind::kCancelled) == T3DCONV_ERROR_CANCELLED);
static_assert(static_cast<int>(t3dconv::Phase::kWriting) == T3DCONV_PHASE_WRITING);

// Indexed by the numeric value of the kind, so the order here must follow the enumeration. A name
// put in the wrong place shifts all those after it.
constexpr const char* kKindNames[] = {
    "ok",          "invalid_encoding", "invalid_number",     "too_many_lightning_links", "out_of_memory",
    "cannot_read", "cannot_write",     "skipped_not_a_file", "skipped_converted_map",    "usage",
    "cancelled",   "internal",
};

t3dconv_error_kind KindOf(t3dconv::ErrorKind kind) { return static_cast<t3dconv_error_kind>(kind); }

// Runs `set` on the options of `handle`: what a setter returns.
template <typename Set>
t3dconv_error_kind Setting(t3dconv_options* handle, Set set) noexcept {
  // Checked here once, so the lambdas of the setters may use the options without a check of their
  // own.
  if (!handle) return T3DCONV_ERROR_USAGE;
  try {
    set(handle->options);
    return T3DCONV_OK;
  } catch (const std::bad_alloc&) {
    // Setting an option can allocate, as when renames or a directory name are copied in.
    return T3DCONV_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    return T3DCONV_ERROR_INTERNAL;
  }
}

// A new handle of type T, or NULL when there is no memory for it.
template <typename T>
T* New() noexcept {
  return new (std::nothrow) T();
}

// The result of a call that failed before it began.
t3dconv::Result Refused(t3dconv::ErrorKind kind, std::string error) {
  t3dconv::Result result;
  result.errorKind = kind;
  result.error = std::move(error);
  return result;
}

// A handle for what `make` gives, with its summary in JSON and its needs
// in words, under the name `map`. A failure of the library's own becomes a
// result as well; NULL only when there is no memory left for one.
template <typename Make>
t3dconv_result* Returning(std::string_view map, bool dry_run, Make make) noexcept {
  // Two guards are nested here. The inner one turns what `make` throws into a result the caller
  // can read; the outer one catches what fails around it, such as allocating the handle, storing
  // the refusal or building the texts below.
  try {
    auto handle = std::make_unique<t3dconv_result>();
    try {
      // std::bad_alloc is itself a std::exception, so its handler has to come first to be told
      // apart from an internal failure.
      handle->result = make();
    } catch (const std::bad_alloc&) {
      handle->result = Refused(t3dconv::ErrorKind::kOutOfMemory, "out of memory");
    } catch (const std::exception& failure) {
      handle->result = Refused(t3dconv::ErrorKind::kInternal, failure.what());
    } catch (...) {
      handle->result = Refused(t3dconv::ErrorKind::kInternal, "an exception of unknown type");
    }
    // Runs for refused and failed results too, so a handle that is returned has its JSON whatever
    // happened. By now `make` has finished: running out of memory here gives NULL although its
    // work is done.
    handle->summary_json = t3dconv::SummaryJson(std::string(map), handle->result, dry_run);
    for (const std::string& line : t3dconv::NeedsText(handle->result.summary.needs)) {
      handle->needs_text.append(line).push_back('\n');
    }
    // Until this point the unique_ptr frees the handle if anything throws; from here it belongs to
    // the caller, who gives it back with t3dconv_result_free.
    return handle.release();
  } catch (...) {
    return nullptr;
  }
}

// NULL options mean the defaults, held in one constant object shared by all calls. Otherwise this
// refers to the options in the handle itself, not to a copy, so the handle must stay alive and
// unchanged until the conversion returns.
const t3dconv::FileOptions& OptionsOf(const t3dconv_options* handle) {
  static const t3dconv::FileOptions kDefaults;
  return handle ? handle->options : kDefaults;
}

// The result behind a handle; NULL stands for one that had no memory.
const t3dconv::Result& ResultOf(const t3dconv_result* handle) {
  // This lets a caller skip the NULL check: t3dconv_result_error_kind(NULL) gives
  // T3DCONV_ERROR_OUT_OF_MEMORY, and the message is there to match. The object is static, so its
  // text needs no freeing.
  static const t3dconv::Result kOutOfMemory = Refused(t3dconv::ErrorKind::kOutOfMemory, "out of memory");
  return handle ? handle->result : kOutOfMemory;
}

const t3dconv::MapNeeds& NeedsOf(const t3dconv_result* handle) { return ResultOf(handle).summary.needs; }

}  // namespace

extern "C" {

const char* t3dconv_version(void) { return t3dconv::LibraryVersion(); }

int t3dconv_parse_encoding(const char* name) {
  if (!name) return -1;
  try {
    const std::optional<t3dconv::Encoding> encoding = t3dconv::ParseEncoding(name);
    return encoding ? static_cast<int>(*encoding) : -1;
  } catch (...) {
    return -1;  // no memory to read the name in
  }
}

const char* t3dconv_error_kind_name(t3dconv_error_kind kind) {
  // A C caller can pass any number, so both ends are checked. The table has 12 names, at 0 to 11:
  // a kind of 12 or of -1 gives "unknown".
  const int index = kind;
  return index >= 0 && index < static_cast<int>(std::size(kKindNames)) ? kKindNames[index] : "unknown";
}

t3dconv_options* t3dconv_options_new(void) { return New<t3dconv_options>(); }

// Deleting a null pointer does nothing, so NULL is accepted here and in the other free functions.
void t3dconv_options_free(t3dconv_options* options) { delete options; }

t3dconv_error_kind t3dconv_options_set_encoding(t3dconv_options* options, t3dconv_encoding encoding) {
  // An enumeration argument from C may hold any number, so the range is checked before the cast
  // below, and a bad value leaves the options as they were.
  if (encoding < T3DCONV_ENCODING_UTF8 || encoding > T3DCONV_ENCODING_UTF16BE) return T3DCONV_ERROR_USAGE;
  return Setting(options,
                 [&](t3dconv::FileOptions& o) { o.encoding = static_cast<t3dconv::Encoding>(encoding); });
}

t3dconv_error_kind t3dconv_options_set_summarize(t3dconv_options* options, int summarize) {
  return Setting(options, [&](t3dconv::FileOptions& o) { o.summarize = summarize != 0; });
}

t3dconv_error_kind t3dconv_options_set_threads(t3dconv_options* options, int use_threads) {
  return Setting(options, [&](t3dconv::FileOptions& o) { o.useThreads = use_threads != 0; });
}

// The options get a Renames object of their own, so names added to the handle later call for
// setting it again. NULL puts back an empty set.
t3dconv_error_kind t3dconv_options_set_renames(t3dconv_options* options, const t3dconv_renames* renames) {
  return Setting(
      options, [&](t3dconv::FileOptions& o) { o.renames = renames ? renames->renames : t3dconv::Renames(); });
}

t3dconv_error_kind t3dconv_options_set_messages(t3dconv_options* options, t3dconv_message_fn fn,
                                                void* user_data) {
  return Setting(options, [&](t3dconv::FileOptions& o) {
    // Cleared before `fn` is looked at, so a NULL `fn` turns messages off.
    o.messages = nullptr;
    if (!fn) return;
    // `user_data` is kept as a bare pointer and handed back on each call, so what it points to
    // must last as long as the options are used.
    o.messages = [fn, user_data](std::string_view line) {
      const std::string terminated(line);  // the NUL after it
      // The text is a local copy, gone when the callback returns; a callback that wants to keep it
      // must copy it. The size leaves out the NUL.
      fn(user_data, terminated.c_str(), terminated.size());
    };
  });
}

t3dconv_error_kind t3dconv_options_set_progress(t3dconv_options* options, t3dconv_progress_fn fn,
                                                void* user_data) {
  return Setting(options, [&](t3dconv::FileOptions& o) {
    o.progress = nullptr;
    if (!fn) return;
    o.progress = [fn, user_data](const t3dconv::ProgressReport& report) {
      const std::string map(report.map);
      const int reply = fn(user_data, map.c_str(), static_cast<t3dconv_phase>(report.phase), report.percent);
      // Only T3DCONV_CONTINUE goes on; any other reply, even one with no name, stops the
      // conversion.
      return reply == T3DCONV_CONTINUE ? t3dconv::ProgressReply::kContinue : t3dconv::ProgressReply::kStop;
    };
  });
}

t3dconv_error_kind t3dconv_options_set_cancel(t3dconv_options* options, const t3dconv_cancel* cancel) {
  return Setting(options, [&](t3dconv::FileOptions& o) { o.cancel = cancel ? &cancel->requested : nullptr; });
}

t3dconv_error_kind t3dconv_options_set_output_directory(t3dconv_options* options, const char* directory) {
  // A std::string must not be built from a null pointer, so NULL is stored as an empty name.
  return Setting(options, [&](t3dconv::FileOptions& o) { o.outputDirectory = directory ? directory : ""; });
}

t3dconv_error_kind t3dconv_options_set_force(t3dconv_options* options, int force) {
  return Setting(options, [&](t3dconv::FileOptions& o) { o.force = force != 0; });
}

t3dconv_error_kind t3dconv_options_set_dry_run(t3dconv_options* options, int dry_run) {
  return Setting(options, [&](t3dconv::FileOptions& o) { o.dryRun = dry_run != 0; });
}

t3dconv_cancel* t3dconv_cancel_new(void) { return New<t3dconv_cancel>(); }

// Seen by a conversion on another thread at its next look: only the flag
// itself passes between them.
void t3dconv_cancel_request(t3dconv_cancel* cancel) {
  if (cancel) cancel->requested.store(true, std::memory_order_relaxed);
}

void t3dconv_cancel_free(t3dconv_cancel* cancel) { delete cancel; }

t3dconv_renames* t3dconv_renames_new(void) { return New<t3dconv_renames>(); }

void t3dconv_renames_free(t3dconv_renames* renames) { delete renames; }

// Gives a result handle on success as well, so the caller has one to free after each call.
t3dconv_result* t3dconv_renames_add(t3dconv_renames* renames, const char* name, const char* text,
                                    size_t size) {
  return Returning("", false, [&] {
    // NULL text is allowed only with a size of 0, which stands for an empty text. The size alone
    // marks the end, so the text needs no NUL.
    if (!renames || (!text && size > 0)) return Refused(t3dconv::ErrorKind::kUsage, "no renames, or no text");
    return renames->renames.Add(name ? name : "", std::string_view(text ? text : "", size));
  });
}

t3dconv_result* t3dconv_renames_add_file(t3dconv_renames* renames, const char* path) {
  return Returning("", false, [&] {
    if (!renames || !path) return Refused(t3dconv::ErrorKind::kUsage, "no renames, or no path");
    return renames->renames.AddFile(path);
  });
}

size_t t3dconv_renames_count(const t3dconv_renames* renames) { return renames ? renames->renames.size() : 0; }

t3dconv_result* t3dconv_convert_map(const char* bytes, size_t size, const t3dconv_options* options,
                                    t3dconv_write_fn write, void* user_data) {
  const t3dconv::FileOptions& chosen = OptionsOf(options);
  return Returning("", chosen.dryRun, [&] {
    if (!bytes && size > 0) return Refused(t3dconv::ErrorKind::kUsage, "no bytes to convert");
    // Stays empty when there is no `write`, and ConvertMap is then given a sink with no target.
    t3dconv::OutputSink output;
    if (write) {
      output = [write, user_data](std::string_view piece) {
        // The C callback reports success as 0 while the sink expects true, hence the comparison.
        // The piece is not NUL-terminated, so the callback must go by the size.
        return write(user_data, piece.data(), piece.size()) == 0;
      };
    }
    return t3dconv::ConvertMap(std::string_view(bytes ? bytes : "", size), chosen, output);
  });
}

t3dconv_result* t3dconv_convert_file(const char* path, const t3dconv_options* options) {
  const t3dconv::FileOptions& chosen = OptionsOf(options);
  // The name for the summary is read before the lambda runs, so NULL has to be replaced here as
  // well as refused inside.
  return Returning(path ? path : "", chosen.dryRun, [&] {
    if (!path) return Refused(t3dconv::ErrorKind::kUsage, "no path to convert");
    return t3dconv::ConvertFile(path, chosen);
  });
}

void t3dconv_result_free(t3dconv_result* result) { delete result; }

t3dconv_error_kind t3dconv_result_error_kind(const t3dconv_result* result) {
  return KindOf(ResultOf(result).errorKind);
}

const char* t3dconv_result_message(const t3dconv_result* result) { return ResultOf(result).error.c_str(); }

size_t t3dconv_result_error_line(const t3dconv_result* result) { return ResultOf(result).errorLine; }

int t3dconv_result_suggested_encoding(const t3dconv_result* result) {
  const std::optional<t3dconv::Encoding>& suggested = ResultOf(result).suggestedEncoding;
  // -1 stands for no suggestion, which is why this returns an int and not a t3dconv_encoding.
  return suggested ? static_cast<int>(*suggested) : -1;
}

// `size` may be NULL, but without it output that holds zero bytes would seem to end at the first
// of them.
const char* t3dconv_result_output(const t3dconv_result* result, size_t* size) {
  const std::string& output = ResultOf(result).output;
  if (size) *size = output.size();
  return output.c_str();
}

const char* t3dconv_result_output_path(const t3dconv_result* result) {
  return ResultOf(result).outputPath.c_str();
}

t3dconv_encoding t3dconv_result_encoding(const t3dconv_result* result) {
  return static_cast<t3dconv_encoding>(ResultOf(result).encoding);
}

const char* t3dconv_result_encoding_name(const t3dconv_result* result) {
  return ResultOf(result).encodingName.c_str();
}

// This text is kept beside the Result, not in it, so ResultOf cannot supply it: a NULL handle
// gives an empty string here, while its error kind still says out of memory.
const char* t3dconv_result_summary_json(const t3dconv_result* result) {
  return result ? result->summary_json.c_str() : "";
}

const char* t3dconv_result_needs_text(const t3dconv_result* result) {
  return result ? result->needs_text.c_str() : "";
}

size_t t3dconv_result_package_count(const t3dconv_result* result) { return NeedsOf(result).packages.size(); }

const char* t3dconv_result_package_name(const t3dconv_result* result, size_t index) {
  const auto& packages = NeedsOf(result).packages;
  // Valid indexes run from 0 to the count less one: with 2 packages, index 2 gives an empty
  // string. No accessor here reads past its list.
  return index < packages.size() ? packages[index].package.c_str() : "";
}

int t3dconv_result_package_is_unreal(const t3dconv_result* result, size_t index) {
  const auto& packages = NeedsOf(result).packages;
  // The && binds before the ?:, so an index out of range gives 0, the same answer as for a package
  // that is not marked unreal.
  return index < packages.size() && packages[index].unreal ? 1 : 0;
}

size_t t3dconv_result_package_references(const t3dconv_result* result, size_t index) {
  const auto& packages = NeedsOf(result).packages;
  return index < packages.size() ? packages[index].references : 0;
}

size_t t3dconv_result_texture_count(const t3dconv_result* result) {
  return NeedsOf(result).surfaceTextures.size();
}

const char* t3dconv_result_texture_name(const t3dconv_result* result, size_t index) {
  const auto& textures = NeedsOf(result).surfaceTextures;
  return index < textures.size() ? textures[index].name.c_str() : "";
}

size_t t3dconv_result_texture_polygons(const t3dconv_result* result, size_t index) {
  const auto& textures = NeedsOf(result).surfaceTextures;
  // An index out of range gives 0, so loop up to t3dconv_result_texture_count and do not take a 0
  // as the end of the list.
  return index < textures.size() ? textures[index].polygons : 0;
}

size_t t3dconv_result_untextured_polygons(const t3dconv_result* result) {
  return NeedsOf(result).untexturedPolygons;
}

}  // extern "C"
