// Posting to the GTK main thread: one FIFO queue drained by an idle source, so work from any
// thread runs in the order it was posted.
#include <glib.h>

#include <deque>
#include <mutex>

#include "host/callback_guard.h"
#include "host/window_system.h"

namespace qc {
namespace {

class GlibMainThread : public MainThread {
 public:
  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    if (!scheduled_) {
      scheduled_ = true;
      g_idle_add_full(G_PRIORITY_DEFAULT, &GlibMainThread::drain, this, nullptr);
    }
  }

 private:
  static gboolean drain(gpointer self_pointer) {
    auto* self = static_cast<GlibMainThread*>(self_pointer);
    std::deque<std::function<void()>> batch;
    run_guarded("taking the main thread's work", [&] {
      std::lock_guard lock(self->mutex_);
      batch.swap(self->queue_);
      self->scheduled_ = false;
    });
    // One faulting item must not take the rest of the batch, or the loop, with it.
    for (auto& work : batch) run_guarded("work posted to the main thread", work);
    return G_SOURCE_REMOVE;
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool scheduled_ = false;
};

}  // namespace

MainThread& window_system_main_thread() {
  static GlibMainThread main_thread;
  return main_thread;
}

}  // namespace qc
