#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "library/file_system.h"
#include "library/pending_removals.h"

namespace t3d {

namespace {

// The signals that end a process by default and that a handler may catch,
// apart from those that report a fault in the program itself: each first
// removes the pending files. (SIGXFSZ is not among them: the command
// ignores it, so that a write past the file-size limit fails as an error.)
constexpr int kCleanupSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef __linux__
    SIGIO,  SIGPWR,  // which other systems ignore by default
#endif
};

// A slot is free, being written by the thread that claimed it, or armed.
// The name and directory are written before the state becomes kArmed (a
// release store) and read by the handler only after it sees kArmed.
enum SlotState : int { kFree, kClaimed, kArmed };

struct Slot {
  std::atomic<int> state{kFree};
  int directory = -1;
  char name[64] = {};
};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler must read the slots without a lock");

constexpr int kSlots = 256;
Slot slots[kSlots];

// Removes every armed file, then ends the process as the signal would have
// without the handler. Calls only async-signal-safe functions.
extern "C" void RemovePendingAndDie(int signal_number) {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kArmed) ::unlinkat(slot.directory, slot.name, 0);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);  // delivered when the handler returns
}

}  // namespace

int ArmPendingRemoval(int directory, const std::string& name) {
  if (name.size() >= sizeof slots[0].name) return -1;
  for (int k = 0; k < kSlots; ++k) {
    int expected = kFree;
    if (!slots[k].state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire)) continue;
    slots[k].directory = directory;
    std::memcpy(slots[k].name, name.c_str(), name.size() + 1);
    slots[k].state.store(kArmed, std::memory_order_release);
    return k;
  }
  return -1;
}

void DisarmPendingRemoval(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(kFree, std::memory_order_release);
}

CleanupSignalsBlocked::CleanupSignalsBlocked() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal_number : kCleanupSignals) sigaddset(&blocked, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &old_);
}

CleanupSignalsBlocked::~CleanupSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

void RemoveTemporaryFilesWhenInterrupted() {
  for (int signal_number : kCleanupSignals) {
    struct sigaction old = {};
    if (::sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = RemovePendingAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace t3d
