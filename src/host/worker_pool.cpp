#include "host/worker_pool.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>

namespace qc {
namespace {

// The last guard of the pool: tasks that answer a call settle it themselves when they fail.
void run_task(std::function<void()> task) noexcept {
  try {
    task();
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "task failed: %s\n", fault.what());
  } catch (...) {
    std::fputs("task failed\n", stderr);
  }
}

}  // namespace

WorkerPool::WorkerPool(unsigned kept_threads, std::chrono::milliseconds idle_limit)
    : kept_threads_(std::max(kept_threads, 1u)), idle_limit_(idle_limit) {}

WorkerPool::~WorkerPool() {
  Threads finished;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    finished.swap(finished_);
  }
  wake_.notify_all();
  // Once stopping, no thread leaves threads_ any more.
  for (auto& thread : threads_) thread.join();
  for (auto& thread : finished) thread.join();
}

Status WorkerPool::spawn(std::function<void()> task) noexcept {
  try {
    join_finished();
    {
      std::lock_guard lock(mutex_);
      // Started before the task is queued, so a thread that cannot start leaves nothing behind.
      if (!stopping_ && tasks_.size() >= idle_) start_thread();
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return success();
  } catch (const std::system_error& fault) {
    return Error{fault.code().message() + " (os error " + std::to_string(fault.code().value()) + ")"};
  } catch (const std::exception& fault) {
    return Error{fault.what()};
  }
}

std::size_t WorkerPool::thread_count() {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void WorkerPool::start_thread() {
  Threads fresh(1);
  auto self = fresh.begin();
  // The thread waits for mutex_, held here, so it runs only once it is in threads_.
  *self = std::thread([this, self] { work(self); });
  threads_.splice(threads_.end(), fresh);
}

void WorkerPool::work(Threads::iterator self) {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    bool has_work = wake_.wait_for(lock, idle_limit_, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (!has_work) {
      if (threads_.size() <= kept_threads_) continue;
      // An extra thread from a busy time: it ends, and the next spawn or the destructor joins it.
      finished_.splice(finished_.end(), threads_, self);
      return;
    }
    if (tasks_.empty()) return;  // stopping, with nothing left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    run_task(std::move(task));  // the task's captures go with it, before the lock is taken again
    lock.lock();
  }
}

void WorkerPool::join_finished() {
  Threads finished;
  {
    std::lock_guard lock(mutex_);
    finished.swap(finished_);
  }
  for (auto& thread : finished) thread.join();
}

unsigned default_worker_count() { return std::max(4u, std::thread::hardware_concurrency()); }

}  // namespace qc
