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

// A slot holds kFree, kStarting, the id of a group whose leader a thread waits for, or, negated, the
// id of a group whose leader has ended and been reaped while other processes ran on in it
// ("lingering"). A child's id is never 1 (the first process of its namespace), so a negated one never
// reads as kStarting.
constexpr pid_t kFree = 0;
constexpr pid_t kStarting = -1;

bool is_lingering(pid_t value) { return value < kStarting; }

// Async-signal-safe, as are the two below. The kernel answers from the group's own list of members,
// whatever the machine runs; a member it cannot signal (another user's) still counts.
bool group_is_empty(pid_t group) { return ::kill(-group, 0) != 0 && errno == ESRCH; }

// A group's id stays reserved while any member lives, even once its leader is reaped; so when some
// process or thread has taken the id since, the group has emptied for good.
bool id_taken_again(pid_t group) { return ::kill(group, 0) == 0 || errno == EPERM; }

bool lingering_group_is_over(pid_t group) { return group_is_empty(group) || id_taken_again(group); }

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
  // A thread that holds the ending signals back records its child's group within moments; a start
  // stuck in the system (an executable on a hung file system) must not keep the program alive.
  const long give_up = monotonic_seconds() + 2;
  for_each_slot([give_up](std::atomic<pid_t>& slot) {
    pid_t value = slot.load();
    while (value == kStarting && monotonic_seconds() < give_up) value = slot.load();
    if (value > 0) {
      ::kill(-value, SIGKILL);  // its leader not yet reaped keeps the id reserved
    } else if (const pid_t group = -value; is_lingering(value) && !id_taken_again(group)) {
      ::kill(-group, SIGKILL);
    }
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

void reap(pid_t leader) {
  while (::waitpid(leader, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Frees the records of lingering groups that have emptied. A few system calls per such group, however
// many processes the machine runs.
void sweep_lingering_groups() {
  for_each_slot([](std::atomic<pid_t>& slot) {
    pid_t value = slot.load();
    // Another thread's sweep may free it first.
    if (is_lingering(value) && lingering_group_is_over(-value)) slot.compare_exchange_strong(value, kFree);
  });
}

}  // namespace

Result<pid_t> start_tracked_child(const std::function<Result<pid_t>()>& start) {
  static std::once_flag installed;
  std::call_once(installed, install_ending);
  sweep_lingering_groups();
  const BlockedEndingSignals blocked;
  SlotClaim claim;
  if (!claim.claimed()) return Error{errno_text(ENOMEM)};
  // After the claim: an ending that began before it has either seen the claim and waits, or is seen here.
  if (g_ending.load()) return Error{errno_text(ECANCELED)};
  auto child = start();
  if (child) claim.record(*child);
  return child;
}

Result<int> wait_tracked_child(pid_t leader) {
  std::atomic<pid_t>* slot = slot_holding(leader);
  if (slot == nullptr) return Error{errno_text(ECHILD)};
  siginfo_t ended{};
  // WNOWAIT: reaped only below, once it is clear that no ending under way may still signal its group.
  while (::waitid(P_PID, static_cast<id_t>(leader), &ended, WEXITED | WNOWAIT) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    slot->store(kFree);  // reaped elsewhere: its id may already be another process's
    return Error{errno_text(error)};
  }
  // Once an ending has begun, the zombie keeps the id reserved until the program is gone.
  if (!g_ending.load()) {
    reap(leader);
    // Other members keep the group's id from going to another process for as long as they live.
    slot->store(group_is_empty(leader) ? kFree : -leader);
  }
  return ended.si_code == CLD_EXITED ? ended.si_status : 128 + ended.si_status;
}

}  // namespace qc
