#include "platform/linux/child_groups.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "platform/linux/errno_text.h"

namespace qc {
namespace {

// A slot holds kFree, kStarting, kReaping (a thread reaps the holder it held), or the id of a group's
// holder that the program has not reaped: its own, if a thread waits for the holder's child, or with
// kLingering added, if processes of the child run on and a later start reaps the holder. Ids stay
// below kLingering (the kernel's limit is 2^22).
constexpr pid_t kFree = 0;
constexpr pid_t kStarting = -1;
constexpr pid_t kReaping = -2;
constexpr pid_t kLingering = pid_t{1} << 30;

pid_t group_of(pid_t value) { return value & ~kLingering; }

// Chunks of lock-free atomics, so that a signal handler may walk them. Chunks are added, never
// removed, and only outside a handler; one is published whole through its predecessor's `next`.
struct Chunk {
  std::array<std::atomic<pid_t>, 256> slots{};
  std::atomic<Chunk*> next{nullptr};
};
constinit Chunk g_first;
std::atomic<bool> g_ending{false};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<Chunk*>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// Async-signal-safe when `visit` is.
template <typename Visit>
void for_each_slot(Visit visit) {
  for (Chunk* chunk = &g_first; chunk != nullptr; chunk = chunk->next.load()) {
    for (auto& slot : chunk->slots) visit(slot);
  }
}

constexpr std::array<int, 4> kEndingSignals{SIGTERM, SIGINT, SIGHUP, SIGQUIT};

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

long monotonic_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec);
}

// Async-signal-safe. SIGKILL: a check's script has nothing to save, and could trap a gentler signal.
void end_tracked_groups() {
  g_ending.store(true);
  // A thread that holds the ending signals back records its child's group, or lets go of it, within
  // moments; a start stuck in the system (an executable on a hung file system) must not keep the
  // program alive.
  const long give_up = monotonic_seconds() + 2;
  for_each_slot([give_up](std::atomic<pid_t>& slot) {
    pid_t value = slot.load();
    while ((value == kStarting || value == kReaping) && monotonic_seconds() < give_up) value = slot.load();
    if (value > 0) ::kill(-group_of(value), SIGKILL);  // its holder, not yet reaped, keeps the id taken
  });
}

void end_then_reraise(int signal) {
  const int saved_errno = errno;
  end_tracked_groups();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // Blocked while this handler runs; on its return the default action ends the process as before.
  ::raise(signal);
  errno = saved_errno;
}

void install_ending() {
  std::atexit(end_tracked_groups);
  std::at_quick_exit(end_tracked_groups);
  struct sigaction handler {};
  handler.sa_handler = end_then_reraise;
  handler.sa_mask = ending_signals();
  handler.sa_flags = SA_RESTART;
  for (int signal : kEndingSignals) {
    struct sigaction current {};
    // An ignored signal stays ignored (nohup, a background job), and someone else's handler stays.
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
      ::sigaction(signal, &handler, nullptr);
    }
  }
}

class BlockedEndingSignals {
 public:
  BlockedEndingSignals() {
    const sigset_t ending = ending_signals();
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
  }
  ~BlockedEndingSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedEndingSignals(const BlockedEndingSignals&) = delete;
  BlockedEndingSignals& operator=(const BlockedEndingSignals&) = delete;

 private:
  sigset_t previous_;
};

// A free slot, marked as starting; a new chunk when every slot is taken. Null only when memory is out.
std::atomic<pid_t>* claim_free_slot() {
  for (Chunk* chunk = &g_first;;) {
    for (auto& slot : chunk->slots) {
      pid_t expected = kFree;
      if (slot.compare_exchange_strong(expected, kStarting)) return &slot;
    }
    Chunk* next = chunk->next.load();
    if (next == nullptr) {
      auto* added = new (std::nothrow) Chunk;
      if (added == nullptr) return nullptr;
      added->slots[0].store(kStarting);
      if (chunk->next.compare_exchange_strong(next, added)) return &added->slots[0];
      delete added;  // another thread added one first, now in `next`
    }
    chunk = next;
  }
}

// Marked as starting; freed again unless a started child's group is recorded in it.
class SlotClaim {
 public:
  SlotClaim() : slot_(claim_free_slot()) {}
  ~SlotClaim() {
    if (slot_ != nullptr) slot_->store(kFree);
  }
  SlotClaim(const SlotClaim&) = delete;
  SlotClaim& operator=(const SlotClaim&) = delete;

  bool claimed() const { return slot_ != nullptr; }
  void record(pid_t group) { std::exchange(slot_, nullptr)->store(group); }

 private:
  std::atomic<pid_t>* slot_ = nullptr;
};

std::atomic<pid_t>* slot_holding(pid_t value) {
  std::atomic<pid_t>* found = nullptr;
  for_each_slot([&](std::atomic<pid_t>& slot) {
    if (found == nullptr && slot.load() == value) found = &slot;
  });
  return found;
}

// With the ending signals held back: a handler on this thread would wait for the mark for ever.
// `value` is what the slot was seen to hold.
void reap_if_ended(std::atomic<pid_t>& slot, pid_t value) {
  if (!slot.compare_exchange_strong(value, kReaping)) return;  // another thread's
  // After the mark: an ending that began before it is seen here, one that begins later waits for it.
  if (g_ending.load()) {
    slot.store(value);
    return;
  }
  const pid_t holder = group_of(value);
  pid_t reaped = 0;
  while ((reaped = ::waitpid(holder, nullptr, WNOHANG)) < 0 && errno == EINTR) {
  }
  // Reaped, or by someone else (its id may then be another process's already): never signalled again.
  slot.store(reaped == 0 ? holder + kLingering : kFree);
}

// A system call per lingering group, however many processes the machine runs.
void reap_ended_holders() {
  for_each_slot([](std::atomic<pid_t>& slot) {
    const pid_t value = slot.load();
    if (value > kLingering) reap_if_ended(slot, value);
  });
}

}  // namespace

Result<pid_t> start_tracked_child(const std::function<Result<pid_t>()>& start) {
  static std::once_flag installed;
  std::call_once(installed, install_ending);
  const BlockedEndingSignals blocked;
  reap_ended_holders();
  SlotClaim claim;
  if (!claim.claimed()) return Error{errno_text(ENOMEM)};
  // After the claim: an ending that began before it has either seen the claim and waits, or is seen here.
  if (g_ending.load()) return Error{errno_text(ECANCELED)};
  auto child = start();
  if (child) claim.record(*child);
  return child;
}

void release_tracked_child(pid_t holder, bool is_exiting) {
  if (is_exiting) {
    siginfo_t ended{};
    // WNOWAIT: reaped only below, under the mark that an ending waits for.
    while (::waitid(P_PID, static_cast<id_t>(holder), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
  }
  const BlockedEndingSignals blocked;
  if (std::atomic<pid_t>* slot = slot_holding(holder)) reap_if_ended(*slot, holder);
}

}  // namespace qc
