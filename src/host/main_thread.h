// The one way other threads get work onto the window system's thread.
#pragma once

#include <functional>

namespace qc {

class MainThread {
 public:
  virtual ~MainThread() = default;

  // thread_safe: runs `work` later on the main thread; work posted from one thread runs in the order posted.
  virtual void post(std::function<void()> work) = 0;
};

}  // namespace qc
