#include "host/live_copies.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "dos/copy_temp_names.h"
#include "dos/signal_chain.h"

namespace gp {
namespace {

// Room for every temporary the copy threads can hold at once (16 ahead for
// each of at most 64 threads) and the one the batch's own thread makes.
constexpr std::size_t kSlots = 2048;
constexpr std::size_t kNameWords = kCopyTempNameMax / sizeof(std::uint64_t);

// A slot's state: bit 0 while its thread writes it, bit 1 while it holds a
// temporary, bit 2 from then until the temporary's entry is made, and above
// them a count of its uses, so that a handler that read it while it was let
// go and taken again sees that it changed (a sequence lock: the handler
// never waits for a slot's writer, which it may have interrupted).
constexpr std::uint32_t kWriting = 1;
constexpr std::uint32_t kHeld = 2;
constexpr std::uint32_t kMaking = 4;
constexpr std::uint32_t kUse = 8;

// How long a handler waits at most for other threads to make the entries of
// the temporaries they entered (a slow file system; a thread that is never
// scheduled).
constexpr int kMakingWaitMs = 2000;

static_assert(std::is_integral_v<pthread_t>, "threads are told apart by their number");

struct Slot {
  std::atomic<std::uint32_t> state{0};
  std::atomic<int> dirFd{0};
  std::atomic<pthread_t> maker{0};  // the thread that entered the temporary
  std::array<std::atomic<std::uint64_t>, kNameWords> name{};
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free &&
                  std::atomic<std::uint64_t>::is_always_lock_free &&
                  std::atomic<pthread_t>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler reads the table: its atomics must be lock-free");

// The process-wide state of the copies, for the signal handler alone.
std::array<Slot, kSlots> g_slots;
std::atomic<std::size_t> g_nextSlot{0};  // where Enter starts looking
std::atomic<bool> g_removing{false};     // a handler is removing the table's names

constexpr std::array<int, 4> kSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
std::array<struct sigaction, kSignals.size()> g_before{};
std::atomic<bool> g_caught{false};

// The name a slot holds, read as one piece; false where it holds none.
bool ReadSlot(const Slot& slot, int& dirFd, char (&name)[kCopyTempNameMax]) {
  // A few tries: a slot changes under the reader only while a thread lets
  // it go or takes it, and a temporary it then holds is entered before it
  // is made.
  for (int tries = 0; tries < 8; ++tries) {
    const std::uint32_t before = slot.state.load(std::memory_order_acquire);
    if ((before & (kWriting | kHeld)) != kHeld) return false;
    dirFd = slot.dirFd.load(std::memory_order_relaxed);
    std::array<std::uint64_t, kNameWords> words{};
    for (std::size_t i = 0; i < kNameWords; ++i)
      words[i] = slot.name[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if ((slot.state.load(std::memory_order_relaxed) & ~kMaking) != (before & ~kMaking)) continue;
    std::memcpy(name, words.data(), sizeof name);
    name[kCopyTempNameMax - 1] = '\0';
    return true;
  }
  return false;
}

void RemoveSlot(const Slot& slot) {
  int dirFd = -1;
  char name[kCopyTempNameMax];
  if (ReadSlot(slot, dirFd, name)) unlinkat(dirFd, name, 0);
}

// Whether a thread other than this one has entered a temporary whose entry
// it has not made yet.
bool OthersMaking() {
  const pthread_t self = pthread_self();
  for (const Slot& slot : g_slots) {
    const std::uint32_t state = slot.state.load();
    if ((state & (kWriting | kHeld | kMaking)) == (kHeld | kMaking) &&
        slot.maker.load(std::memory_order_relaxed) != self) {
      return true;
    }
  }
  return false;
}

void RemoveThenPassOn(int sig) {
  RemoveLiveCopies();
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (kSignals[i] == sig) PassOnAndEnd(sig, g_before[i]);
  }
}

}  // namespace

LiveCopy& LiveCopy::operator=(LiveCopy&& other) noexcept {
  if (this != &other) {
    Leave();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void LiveCopy::Enter(int dirFd, const char* name) {
  Leave();
  std::array<std::uint64_t, kNameWords> words{};
  std::memcpy(words.data(), name, std::min(std::strlen(name), kCopyTempNameMax - 1));
  const std::size_t start = g_nextSlot.fetch_add(1, std::memory_order_relaxed);
  for (std::size_t i = 0; i < kSlots; ++i) {
    const std::size_t at = (start + i) % kSlots;
    Slot& slot = g_slots[at];
    std::uint32_t state = slot.state.load(std::memory_order_relaxed);
    if ((state & (kWriting | kHeld)) != 0 ||
        !slot.state.compare_exchange_strong(state, state | kWriting, std::memory_order_acquire)) {
      continue;
    }
    // What is written after the mark must not be seen before it.
    std::atomic_thread_fence(std::memory_order_release);
    slot.dirFd.store(dirFd, std::memory_order_relaxed);
    slot.maker.store(pthread_self(), std::memory_order_relaxed);
    for (std::size_t w = 0; w < kNameWords; ++w)
      slot.name[w].store(words[w], std::memory_order_relaxed);
    slot.state.store(state | kHeld | kMaking);
    slot_ = static_cast<int>(at);
    // Either a handler at work sees this slot and waits for its entry, or
    // this sees the handler: the process is ending, and nothing may be
    // begun that it would not remove.
    if (g_removing.load()) {
      Leave();
      for (;;) pause();
    }
    return;
  }
}

void LiveCopy::Made() {
  if (slot_ >= 0) g_slots[static_cast<std::size_t>(slot_)].state.fetch_and(~kMaking);
}

void LiveCopy::Leave() {
  if (slot_ < 0) return;
  Slot& slot = g_slots[static_cast<std::size_t>(slot_)];
  const std::uint32_t state = slot.state.load(std::memory_order_relaxed);
  slot.state.store((state & ~(kWriting | kHeld | kMaking)) + kUse, std::memory_order_release);
  slot_ = -1;
}

void RemoveLiveCopies() {
  g_removing.store(true);
  for (const Slot& slot : g_slots) RemoveSlot(slot);
  // Entries other threads were making meanwhile are removed once they are
  // made; an entry this thread was making when the signal came is there or
  // not, and is removed if it is.
  const timespec millisecond{0, 1'000'000};
  for (int waited = 0; waited < kMakingWaitMs && OthersMaking(); ++waited)
    nanosleep(&millisecond, nullptr);
  for (const Slot& slot : g_slots) RemoveSlot(slot);
}

void RemoveLiveCopiesOnSignals() {
  if (g_caught.exchange(true)) return;
  struct sigaction sa {};
  sa.sa_handler = RemoveThenPassOn;
  sigemptyset(&sa.sa_mask);
  // One at a time: a second signal waits until the first has ended it.
  for (const int sig : kSignals) sigaddset(&sa.sa_mask, sig);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], nullptr, &g_before[i]);
    const bool ignored = (g_before[i].sa_flags & SA_SIGINFO) == 0 && g_before[i].sa_handler == SIG_IGN;
    if (!ignored) sigaction(kSignals[i], &sa, nullptr);
  }
}

}  // namespace gp
