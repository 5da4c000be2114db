// The host's application: builder, plugins, command dispatch, events and workers.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/event_registry.h"
#include "host/invocation.h"
#include "host/main_thread.h"
#include "host/plugin.h"
#include "host/window_queries.h"
#include "host/worker_pool.h"

namespace qc {

class App : public AppHandle {
 public:
  App(AppContext context, std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler handler,
      MainThread& main_thread);

  // Creates the windows and runs the event loop on the calling (main) thread. Ends the process
  // when the loop ends; returns only when the windows cannot be set up, with the reason.
  Status run();

  // Main thread: checks origin and access list, then hands the call to its plugin or to the
  // app's command handler. Every refusal rejects the call; nothing else happens.
  void dispatch(Invocation invocation);

  const AppContext& context() const { return context_; }
  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }
  EventRegistry& events() { return events_; }
  MainThread& main_thread() { return main_thread_; }
  void set_window_queries(const WindowQueries* windows) { windows_ = windows; }

  void emit(std::string_view event, std::string payload_json) noexcept override;
  Status spawn(std::function<void()> task) noexcept override;

 private:
  AppContext context_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler handler_;
  MainThread& main_thread_;
  EventRegistry events_;
  const WindowQueries* windows_ = nullptr;
  WorkerPool workers_;
};

class Builder {
 public:
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& invoke_handler(InvokeHandler handler);

  // Registers the core plugins, then the added ones in their order; fails on a name given twice.
  Result<std::unique_ptr<App>> build(AppContext context, MainThread& main_thread) &&;

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler handler_ = [](Invocation&) { return false; };
};

}  // namespace qc
