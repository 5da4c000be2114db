// The host's worker threads: bridge commands run here so the main thread never waits on them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "core/result.h"

namespace qc {

class WorkerPool {
 public:
  static constexpr std::chrono::milliseconds kDefaultIdleLimit = std::chrono::seconds(30);

  // Starts no thread: threads start when tasks need them. Up to `kept_threads` of them stay for the
  // life of the pool; each one beyond ends once it has had no task for `idle_limit`.
  explicit WorkerPool(unsigned kept_threads, std::chrono::milliseconds idle_limit = kDefaultIdleLimit);
  ~WorkerPool();  // finishes the queued tasks, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // thread_safe. Starts another thread when every thread is busy: a check blocks its thread for as
  // long as it runs, and no call may wait for another to finish. Error: the system's description of
  // why that thread could not start; the task is dropped without running.
  Status spawn(std::function<void()> task) noexcept;

  // thread_safe: the threads started and not yet ended.
  std::size_t thread_count();

 private:
  using Threads = std::list<std::thread>;

  void start_thread();  // with mutex_ held; throws std::system_error when the system refuses
  void work(Threads::iterator self);
  void join_finished();

  const std::size_t kept_threads_;
  const std::chrono::milliseconds idle_limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::size_t idle_ = 0;
  Threads threads_;
  Threads finished_;  // ended after their idle time, not joined yet
};

// The threads kept once started.
unsigned default_worker_count();

}  // namespace qc
