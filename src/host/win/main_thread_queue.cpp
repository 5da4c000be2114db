// Posting to the Win32 main thread: one FIFO queue, drained when the thread's message loop sees
// the wake-up message, so work from any thread runs in the order it was posted.
#include "host/win/main_thread_queue.h"

#include <deque>
#include <mutex>

#include "host/window_system.h"

namespace qc {
namespace {

class Win32MainThread : public MainThread {
 public:
  // Made on the main thread: run() asks for it before it builds the application.
  Win32MainThread() : thread_id_(GetCurrentThreadId()) {}

  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    // Fails while the thread has no message queue yet; the loop drains once when it starts.
    if (!scheduled_) scheduled_ = PostThreadMessageW(thread_id_, kDrainMessage, 0, 0) != 0;
  }

  void drain() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(queue_);
      scheduled_ = false;
    }
    for (auto& work : batch) work();
  }

 private:
  const DWORD thread_id_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool scheduled_ = false;
};

Win32MainThread& win32_main_thread() {
  static Win32MainThread main_thread;
  return main_thread;
}

}  // namespace

MainThread& window_system_main_thread() { return win32_main_thread(); }

void drain_main_thread_queue() { win32_main_thread().drain(); }

}  // namespace qc
