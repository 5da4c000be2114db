// Faults the system may raise at any moment, switched on by tests of this executable: a thread
// that cannot start, an allocation that fails.
#pragma once

#include <cstddef>

namespace qc::fault {

// While one lives, every new thread of the process after the first `starts_allowed` fails to start
// with EAGAIN, as at the limit of threads or of address space.
class ThreadStartsFail {
 public:
  explicit ThreadStartsFail(int starts_allowed = 0);
  ~ThreadStartsFail();
  ThreadStartsFail(const ThreadStartsFail&) = delete;
  ThreadStartsFail& operator=(const ThreadStartsFail&) = delete;
};

// While one lives, every allocation of at least `bytes` throws std::bad_alloc.
class LargeAllocationsFail {
 public:
  explicit LargeAllocationsFail(std::size_t bytes);
  ~LargeAllocationsFail();
  LargeAllocationsFail(const LargeAllocationsFail&) = delete;
  LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;
};

}  // namespace qc::fault
