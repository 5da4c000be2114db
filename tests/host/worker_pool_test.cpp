#include "host/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>

#include "host/fault_injection.h"

namespace {

using namespace std::chrono_literals;

// Tasks that each wait until `release` is called, so a test can hold many threads busy at once.
class Gate {
 public:
  std::function<void()> task() {
    return [this] {
      std::unique_lock lock(mutex_);
      ++started_;
      changed_.notify_all();
      changed_.wait_for(lock, 20s, [this] { return open_; });
    };
  }
  bool wait_started(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 20s, [&] { return started_ == count; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;
  bool open_ = false;
};

std::size_t live_threads() {
  auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<std::size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

// Checks block their thread until they end; a pool that made a new call wait would stall it.
TEST(WorkerPool, TasksThatBlockEachOtherAllRunAtOnce) {
  constexpr int kTasks = 6;
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  bool all_started = false;
  {
    qc::WorkerPool pool(1);
    for (int i = 0; i < kTasks; ++i) {
      ASSERT_TRUE(pool.spawn([&] {
                        std::unique_lock lock(mutex);
                        ++started;
                        changed.notify_all();
                        // Each task waits for all the others to have started, but never for ever.
                        changed.wait_for(lock, std::chrono::seconds(20), [&] { return started == kTasks; });
                      })
                      .ok());
    }
    std::unique_lock lock(mutex);
    all_started = changed.wait_for(lock, std::chrono::seconds(20), [&] { return started == kTasks; });
  }
  EXPECT_TRUE(all_started);
}

// A busy moment must not leave its threads behind for the life of the process; the kept ones stay.
TEST(WorkerPool, ThreadsBeyondTheKeptOnesEndWhenIdle) {
  const std::size_t before = live_threads();
  qc::WorkerPool pool(2, 50ms);
  EXPECT_EQ(pool.thread_count(), 0u) << "threads start on first use";
  Gate gate;
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(pool.spawn(gate.task()).ok());
  ASSERT_TRUE(gate.wait_started(8));
  EXPECT_EQ(pool.thread_count(), 8u);
  gate.release();
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (pool.thread_count() > 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(200ms);  // several idle times more: the kept threads do not go
  EXPECT_EQ(pool.thread_count(), 2u);
  ASSERT_TRUE(pool.spawn([] {}).ok());  // joins the ended ones
  // A joined thread may linger in /proc for a moment while the kernel reaps it.
  while (live_threads() > before + 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(live_threads(), before + 2);
}

// A thread that cannot start fails that one task as a value; the pool and its running tasks go on.
TEST(WorkerPool, AThreadThatCannotStartFailsOnlyItsTask) {
  qc::WorkerPool pool(1);
  Gate gate;
  ASSERT_TRUE(pool.spawn(gate.task()).ok());
  ASSERT_TRUE(gate.wait_started(1));
  bool ran = false;
  {
    qc::fault::ThreadStartsFail refused;
    qc::Status started = pool.spawn([&ran] { ran = true; });
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "Resource temporarily unavailable (os error 11)");
  }
  EXPECT_EQ(pool.thread_count(), 1u);
  ASSERT_TRUE(pool.spawn(gate.task()).ok());
  EXPECT_TRUE(gate.wait_started(2));
  gate.release();
  EXPECT_FALSE(ran);
}

}  // namespace
