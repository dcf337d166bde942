#include "converter/large_map.h"

#include <atomic>

namespace t3d {

namespace {

thread_local int refusals = 0;
std::atomic<size_t> started{0};

}  // namespace

// A WebAssembly build without threads (Emscripten without -pthread) has
// none to give. Asking is no way to find that out there: its libc++'s
// std::async, when the thread cannot be made, waits for ever for the
// result the thread was to give instead of throwing.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
bool ThreadsAvailable() { return false; }
#else
bool ThreadsAvailable() { return refusals == 0; }
#endif

void NoteThreadStarted() { started.fetch_add(1, std::memory_order_relaxed); }

size_t ThreadsStarted() { return started.load(std::memory_order_relaxed); }

NoThreadsBeside::NoThreadsBeside() { ++refusals; }

NoThreadsBeside::~NoThreadsBeside() { --refusals; }

}  // namespace t3d
