#include "platform/linux/child_groups.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/linux/errno_text.h"

namespace qc {
namespace {

constexpr pid_t kFree = 0;
constexpr pid_t kStarting = -1;

// Fixed slots of lock-free atomics, so that a signal handler may walk them. Far more than ever run
// at once: each check runs one captured child at a time.
constexpr std::size_t kSlotCount = 256;
std::array<std::atomic<pid_t>, kSlotCount> g_groups{};
std::atomic<bool> g_ending{false};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr std::array<int, 3> kEndingSignals{SIGTERM, SIGINT, SIGHUP};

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
  for (auto& slot : g_groups) {
    pid_t group = slot.load();
    while (group == kStarting && monotonic_seconds() < give_up) group = slot.load();
    if (group > 0) ::kill(-group, SIGKILL);
  }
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

// A slot marked as starting; freed again unless a started child's group is recorded in it.
class SlotClaim {
 public:
  SlotClaim() {
    for (auto& slot : g_groups) {
      pid_t expected = kFree;
      if (slot.compare_exchange_strong(expected, kStarting)) {
        slot_ = &slot;
        return;
      }
    }
  }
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

}  // namespace

Result<pid_t> start_tracked_child(const std::function<Result<pid_t>()>& start) {
  static std::once_flag installed;
  std::call_once(installed, install_ending);
  const BlockedEndingSignals blocked;
  SlotClaim claim;
  if (!claim.claimed()) return Error{errno_text(EAGAIN)};
  // After the claim: an ending that began before it has either seen the claim and waits, or is seen here.
  if (g_ending.load()) return Error{errno_text(ECANCELED)};
  auto child = start();
  if (child) claim.record(*child);
  return child;
}

void forget_tracked_child(pid_t child) {
  for (auto& slot : g_groups) {
    pid_t expected = child;
    if (slot.compare_exchange_strong(expected, kFree)) return;
  }
}

}  // namespace qc
