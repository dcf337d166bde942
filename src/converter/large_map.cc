#include "converter/large_map.h"

#include <atomic>

namespace t3d {

namespace {

thread_local int refusals = 0;
std::atomic<size_t> started{0};

}  // namespace

bool ThreadsAvailable() { return refusals == 0; }

void NoteThreadStarted() { started.fetch_add(1, std::memory_order_relaxed); }

size_t ThreadsStarted() { return started.load(std::memory_order_relaxed); }

NoThreadsBeside::NoThreadsBeside() { ++refusals; }

NoThreadsBeside::~NoThreadsBeside() { --refusals; }

}  // namespace t3d
