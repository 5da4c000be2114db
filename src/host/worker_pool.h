// The host's worker threads: bridge commands run here so the main thread never waits on them.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qc {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned thread_count);
  ~WorkerPool();  // finishes the queued tasks, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // thread_safe. Starts another thread when every thread is busy: a check blocks its thread for as
  // long as it runs, and no call may wait for another to finish.
  void spawn(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::size_t idle_ = 0;
  std::vector<std::thread> threads_;
};

// The threads kept ready from the start.
unsigned default_worker_count();

}  // namespace qc
