#include "host/worker_pool.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace qc {

WorkerPool::WorkerPool(unsigned thread_count) {
  for (unsigned i = 0; i < std::max(thread_count, 1u); ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (!stopping_ && tasks_.size() > idle_) threads_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      --idle_;
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // A faulting task leaves its call unsettled; the pool and the other calls go on.
    try {
      task();
    } catch (const std::exception& fault) {
      std::fprintf(stderr, "task failed: %s\n", fault.what());
    } catch (...) {
      std::fputs("task failed\n", stderr);
    }
  }
}

unsigned default_worker_count() { return std::max(4u, std::thread::hardware_concurrency()); }

}  // namespace qc
