// How the conversion of a large map spends threads: the one place that
// decides it, as simd.h is for instruction sets.
//
// A converter works on one thread, the caller's, and that way is the
// definition of its output. On a large map some work that needs nothing
// but the map's text is done beside it, on a thread of its own: the walk
// that finds the lines and the UTF-8 check go in two halves at once, the
// marks the lightning links look for are found during the pass, and the
// library reads a
// large file in two halves, writes the lines the pass is done with while
// it goes on, and syncs a large output as it is written. Each of these
// asks here whether the map is large enough (UsesThreads, or a size of its
// own) and starts its thread through StartBeside or StartThreadBeside,
// which may give none; every one then does the work on its own thread,
// with the same result. While a NoThreadsBeside lives, none is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace t3d {

// A map or file of at least this many bytes has work done beside the pass
// (and is read in halves): below it, starting a thread costs more than it
// saves.
inline constexpr size_t kLargeMapBytes = size_t{32} << 20;

// An output is synced to the disk every this many bytes from a thread of
// its own while it is written, so that the final sync has only the last
// stretch to wait for: a few dozen syncs for the largest maps, none for
// most, as a shorter output starts no thread.
inline constexpr size_t kSyncStretchBytes = size_t{16} << 20;

// How a converter may trade threads and memory for speed. Every setting
// gives the same output; the defaults are the fastest, and tests set
// others to check each way against the plain one.
struct Tuning {
  // Whether the conversion may start threads of its own. Off, every step
  // runs on the caller's thread, as a program that embeds the converter may
  // want.
  bool threads = true;
  // A map of at least this many bytes has work done beside the pass: below
  // it, starting a thread costs more than it saves. Tests set 0 to have
  // every map do so.
  size_t thread_min_bytes = kLargeMapBytes;
  // A handler whose block holds at least this many lines below its opening
  // line works through a run of unclosed blocks (UnclosedRun) rather than
  // line by line. Tests set 0 (every handler whose block has a closing
  // line) or SIZE_MAX (none) to compare the two ways.
  size_t run_min_lines = 256;
  // The pass hands on lines in batches of at least this many (a megabyte
  // or two of a map): each batch costs a little, and a writer does best
  // with large ones. Tests set 1.
  size_t hand_on_lines = size_t{1} << 15;
  // Lines handed on whose lightning links change them go as copies with
  // the links made (early_links.h). Where links are dense the copies cost
  // more than writing early saves, so the handing on ends once more than
  // one line in this many handed on would be a copy. Tests set 1.
  size_t linked_copy_share = 8;
  // A map with more than one lightning actor in this many lines hands on
  // nothing: telling the records of so many before the pass, and copying
  // the lines they link, costs more than writing early saves (the 36 MB
  // lightning map, one actor in 13 lines: 0.33 s handing on, 0.30 s not).
  // Tests set 1.
  size_t lightning_line_share = 256;
  // Before the lightning links walk the lines, the map's text and the
  // rewritten lines are searched as a whole for a recorded tag or event
  // after a " Tag="; when there is none, nothing links and the walk is
  // skipped. Tests set false to always walk.
  bool search_text_for_links = true;
};

// The tuning of the plain way: one thread, every line walked.
inline Tuning PlainTuning() {
  Tuning plain;
  plain.threads = false;
  plain.search_text_for_links = false;
  return plain;
}

// The size from which a map of this tuning uses threads: SIZE_MAX when
// it may use none.
inline size_t ThreadMinBytes(const Tuning& tuning) {
  return tuning.threads ? tuning.thread_min_bytes : SIZE_MAX;
}

// Whether a map of `bytes` has work done on threads beside the pass.
inline bool UsesThreads(const Tuning& tuning, size_t bytes) { return bytes >= ThreadMinBytes(tuning); }

// Whether StartBeside on this thread may start a thread: false while a
// NoThreadsBeside lives.
bool ThreadsAvailable();
// Notes a thread StartBeside started; ThreadsStarted counts them, for the
// tests of the switch that turns them off.
void NoteThreadStarted();
size_t ThreadsStarted();

// Runs `fn` on a thread of its own and gives its future, or an invalid
// future when no thread can be had; the caller then does the work itself.
// The future must be waited for before anything `fn` reads goes away.
template <typename Fn>
std::future<std::invoke_result_t<Fn>> StartBeside(Fn fn) {
  if (!ThreadsAvailable()) return {};
  try {
    std::future<std::invoke_result_t<Fn>> started = std::async(std::launch::async, std::move(fn));
    NoteThreadStarted();
    return started;
  } catch (const std::system_error&) {
    return {};  // the system has no thread to give
  }
}

// Starts `fn` on a thread of its own that outlives the call (a writer, a
// sync), or gives one that is not joinable when no thread can be had; the
// caller then does the work itself.
template <typename Fn>
std::thread StartThreadBeside(Fn fn) {
  if (!ThreadsAvailable()) return {};
  try {
    std::thread started(std::move(fn));
    NoteThreadStarted();
    return started;
  } catch (const std::system_error&) {
    return {};  // the system has no thread to give
  }
}

// While one lives, StartBeside and StartThreadBeside on the thread that
// made it start no thread, as when the system has none to give: for a
// library caller that wants no threads of ours, and for the tests of the
// ways every piece goes on without one.
class NoThreadsBeside {
 public:
  NoThreadsBeside();
  ~NoThreadsBeside();
  NoThreadsBeside(const NoThreadsBeside&) = delete;
  NoThreadsBeside& operator=(const NoThreadsBeside&) = delete;
};

}  // namespace t3d
