// Page handlers of events, per web view, and the emission that reaches them from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_emitter.h"
#include "core/result.h"
#include "host/main_thread.h"

namespace qc {

// Letters, digits, "-", "/", ":" and "_" only, not empty.
Status check_event_name(std::string_view event);

// The script that hands one event to the handler `handler_id` of the page. Everything variable
// travels inside one JSON string literal that the page parses, so no payload can become code.
std::string event_delivery_script(std::uint32_t handler_id, std::string_view event, std::uint32_t event_id,
                                  std::string_view payload_json);

class EventRegistry : public EventEmitter {
 public:
  // Runs a script in a web view; only ever called on the main thread.
  using ScriptSink = std::function<void(const std::string& script)>;

  explicit EventRegistry(MainThread& main_thread) : main_thread_(main_thread) {}

  void attach_webview(std::string label, ScriptSink sink);
  // Main thread only: the web view is going away. Its listeners go with it, and a script already
  // posted for it is dropped rather than run.
  void detach_webview(std::string_view label);

  // The event id of the new subscription.
  Result<std::uint32_t> listen(std::string_view webview_label, std::string_view event,
                               std::uint32_t handler_id);
  Status unlisten(std::string_view webview_label, std::string_view event, std::uint32_t event_id);

  // Forgets every listener of the web view: its page has gone (a reload, another page of the app),
  // and with it the handlers they name.
  void drop_listeners(std::string_view webview_label);

  // thread_safe: posts one script per handler to the main thread, in the order of emission; a
  // line nobody listens to is dropped.
  void emit(std::string_view event, std::string payload_json) noexcept override;

 private:
  struct Listener {
    std::string event;
    std::uint32_t event_id;
    std::uint32_t handler_id;
  };
  struct Webview {
    std::string label;
    // Posted work holds it weakly: detaching ends every delivery still on its way.
    std::shared_ptr<const ScriptSink> sink;
    std::vector<Listener> listeners;
  };

  MainThread& main_thread_;
  std::mutex mutex_;
  std::vector<Webview> webviews_;
  std::uint32_t next_event_id_ = 1;
};

}  // namespace qc
