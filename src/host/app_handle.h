// The application as commands see it: its event emitter and its worker threads.
#pragma once

#include <functional>

#include "core/event_emitter.h"

namespace qc {

class AppHandle : public EventEmitter {
 public:
  // thread_safe: runs `task` on a worker thread, detached; a fault inside it is reported on stderr.
  virtual void spawn(std::function<void()> task) = 0;
};

}  // namespace qc
