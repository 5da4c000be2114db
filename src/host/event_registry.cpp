/*
 * Keeps per-webview lists of page listeners under one mutex and turns each emission into delivery
 * scripts run later on the main thread. Webviews are attached with a script sink. Listeners are
 * added by listen, which hands out a rising event id, and removed by unlisten, drop_listeners or
 * detaching. emit posts one script per matching listener, holding the sink only weakly, so a
 * webview detached before the post runs gets nothing.
 */
#include "host/event_registry.h"

#include <algorithm>

#include "core/json_string.h"
#include "host/bridge_protocol.h"

namespace qc {

Status check_event_name(std::string_view event) {
  auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  };
  // An empty name is refused explicitly, since all_of holds on an empty range.
  if (event.empty() || !std::all_of(event.begin(), event.end(), allowed)) {
    return Error{"Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."};
  }
  return success();
}

std::string event_delivery_script(std::uint32_t handler_id, std::string_view event, std::uint32_t event_id,
                                  std::string_view payload_json) {
  // Handler 3, event "ready", id 7 and payload {} give
  // {"handler":3,"event":{"event":"ready","id":7,"payload":{}}}, which is then quoted as one JSON
  // string passed to JSON.parse.
  std::string envelope = "{\"handler\":" + std::to_string(handler_id) + ",\"event\":{\"event\":";
  append_json_string(envelope, event);
  envelope += ",\"id\":" + std::to_string(event_id) + ",\"payload\":";
  // The payload is inserted unchecked, so it must already be JSON text or the page's JSON.parse
  // fails.
  envelope += payload_json;
  envelope += "}}";
  // The leading `window.F&&` skips the call when the page has not defined the delivery function.
  std::string script = "window.";
  script += kEventDeliveryFunction;
  script += "&&window.";
  script += kEventDeliveryFunction;
  script += "(JSON.parse(";
  append_json_string(script, envelope);
  script += "))";
  return script;
}

void EventRegistry::attach_webview(std::string label, ScriptSink sink) {
  std::lock_guard lock(mutex_);
  webviews_.push_back({std::move(label), std::make_shared<const ScriptSink>(std::move(sink)), {}});
}

void EventRegistry::detach_webview(std::string_view label) {
  std::lock_guard lock(mutex_);
  std::erase_if(webviews_, [&](const Webview& webview) { return webview.label == label; });
}

Result<std::uint32_t> EventRegistry::listen(std::string_view webview_label, std::string_view event,
                                            std::uint32_t handler_id) {
  if (auto valid = check_event_name(event); !valid) return Error{valid.error()};
  std::lock_guard lock(mutex_);
  for (auto& webview : webviews_) {
    if (webview.label != webview_label) continue;
    // One counter serves every webview, so ids stay distinct across them until the 32-bit counter
    // wraps.
    std::uint32_t id = next_event_id_++;
    webview.listeners.push_back({std::string(event), id, handler_id});
    return id;
  }
  // No attached webview bears the label, so the subscription is refused.
  return Error{"webview not found: " + std::string(webview_label)};
}

Status EventRegistry::unlisten(std::string_view webview_label, std::string_view event,
                               std::uint32_t event_id) {
  if (auto valid = check_event_name(event); !valid) return valid;
  std::lock_guard lock(mutex_);
  // An unknown label or id is not an error: nothing is removed and the call succeeds.
  for (auto& webview : webviews_) {
    if (webview.label != webview_label) continue;
    std::erase_if(webview.listeners, [&](const Listener& listener) {
      return listener.event == event && listener.event_id == event_id;
    });
  }
  return success();
}

void EventRegistry::drop_listeners(std::string_view webview_label) {
  std::lock_guard lock(mutex_);
  for (auto& webview : webviews_) {
    if (webview.label == webview_label) webview.listeners.clear();
  }
}

void EventRegistry::emit(std::string_view event, std::string payload_json) noexcept {
  try {
    // A bad name is dropped quietly, since emit has no error to return.
    if (!check_event_name(event)) return;
    // Posting under the lock keeps two threads' emissions in one order for every web view.
    std::lock_guard lock(mutex_);
    for (const auto& webview : webviews_) {
      for (const auto& listener : webview.listeners) {
        if (listener.event != event) continue;
        // The script is built now, under the lock. Anything thrown while building or posting ends
        // the whole emission in the catch below, so later listeners miss it.
        main_thread_.post(
            [sink = std::weak_ptr(webview.sink),
             script = event_delivery_script(listener.handler_id, event, listener.event_id, payload_json)] {
              if (auto live = sink.lock()) (*live)(script);
            });
      }
    }
  } catch (...) {
    // Emission never fails the caller; an event that cannot be built is lost, like an unheard one.
  }
}

}  // namespace qc
