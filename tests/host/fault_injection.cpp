// Replaces pthread_create and operator new for this test executable: the executable's definitions
// come first in symbol lookup, so std::thread in libstdc++ and every allocation pass through here.
#include "host/fault_injection.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<bool> thread_starts_fail{false};
// Starts still let through while failing is on; each start decrements it, and it may go below
// zero.
std::atomic<int> thread_starts_allowed{0};
// Requests of this many bytes or more fail; the maximum means none do.
std::atomic<std::size_t> allocation_limit{std::numeric_limits<std::size_t>::max()};

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                              void* (*start)(void*), void* __restrict argument) noexcept {
  // fetch_sub returns the count before the decrement. With starts_allowed 1, the first start sees
  // 1 and runs, and the second sees 0 and gets EAGAIN.
  if (thread_starts_fail.load() && thread_starts_allowed.fetch_sub(1) <= 0) return EAGAIN;
  // Looked up once, as the next pthread_create after this one in symbol lookup order, and reused
  // for every later start.
  static const auto real = reinterpret_cast<PthreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  return real(thread, attributes, start, argument);
}

void* operator new(std::size_t bytes) {
  if (bytes >= allocation_limit.load(std::memory_order_relaxed)) throw std::bad_alloc();
  // A zero-byte request takes one byte so that a non-null pointer comes back.
  if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) return memory;
  throw std::bad_alloc();
}

// Both forms call free, matching the malloc in operator new.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace qc::fault {

ThreadStartsFail::ThreadStartsFail(int starts_allowed) {
  thread_starts_allowed = starts_allowed;
  thread_starts_fail = true;
}
ThreadStartsFail::~ThreadStartsFail() { thread_starts_fail = false; }

LargeAllocationsFail::LargeAllocationsFail(std::size_t bytes) { allocation_limit = bytes; }
LargeAllocationsFail::~LargeAllocationsFail() { allocation_limit = std::numeric_limits<std::size_t>::max(); }

}  // namespace qc::fault
