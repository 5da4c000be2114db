// The application as commands see it: its event emitter and its worker threads.
#pragma once

#include <functional>

#include "core/event_emitter.h"
#include "core/result.h"

namespace qc {

class AppHandle : public EventEmitter {
 public:
  // thread_safe: runs `task` on a worker thread, detached. Error: the system's reason why no thread
  // could take it; the task is dropped. The pool only logs a task's fault, so a task that answers a
  // call settles it itself when it fails.
  virtual Status spawn(std::function<void()> task) noexcept = 0;
};

}  // namespace qc
