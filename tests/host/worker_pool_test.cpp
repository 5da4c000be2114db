#include "host/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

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
      pool.spawn([&] {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        // Each task waits for all the others to have started, but never for ever.
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return started == kTasks; });
      });
    }
    std::unique_lock lock(mutex);
    all_started = changed.wait_for(lock, std::chrono::seconds(20), [&] { return started == kTasks; });
  }
  EXPECT_TRUE(all_started);
}

}  // namespace
