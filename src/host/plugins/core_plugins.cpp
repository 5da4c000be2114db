// The core plugins. Commands the page never calls answer "not found" (after the access list).
#include <algorithm>
#include <iterator>
#include <string>

#include "core/json_string.h"
#include "core/utf8_path.h"
#include "host/plugins/plugin_args.h"
#include "host/plugins/plugins.h"

namespace qc {
namespace {

using Answer = std::optional<Result<std::string>>;

// Quotes and escapes the text as a JSON string, passing on to_json_string's result, including any
// error.
Result<std::string> json_text(std::string_view text) { return to_json_string(text); }

class PathPlugin : public Plugin {
 public:
  std::string_view name() const override { return "path"; }
  Answer call(std::string_view command, const Invocation& invocation, PluginContext& context) override {
    // Any other command gives nothing, so the host answers "not found" for it.
    if (command != "resolve_directory") return std::nullopt;
    auto directory = optional_arg(invocation, command, "directory");
    if (!directory) return Error{directory.error()};
    // `directory` is required and must be a JSON integer: 1.5, "1" or an absent key are all
    // refused with the same text.
    if (!directory.value() || !directory.value()->is_number_integer()) {
      return Error{invalid_args_text("directory", command, "expected a folder number")};
    }
    auto path = optional_arg(invocation, command, "path");
    if (!path) return Error{path.error()};
    if (path.value() && !path.value()->is_string()) return Error{invalid_args_text("path", command, "expected a string")};
    // Out-of-range or unknown numbers come back as errors from folder_by_number and are passed on
    // unchanged.
    auto folder = folder_by_number(*directory.value(), context.app.config.identifier);
    if (!folder) return Error{folder.error()};
    std::filesystem::path result = folder.value();
    // std::filesystem's /= replaces the left side when the right side is absolute, so folder
    // /home/a/.config with path "/etc/x" gives "/etc/x".
    if (path.value()) result /= path_from_utf8(path.value()->get_ref<const std::string&>());
    return json_text(path_bytes(result));
  }
};

class EventPlugin : public Plugin {
 public:
  std::string_view name() const override { return "event"; }
  Answer call(std::string_view command, const Invocation& invocation, PluginContext& context) override {
    if (command == "listen") {
      auto event = string_arg(invocation, command, "event");
      if (!event) return Error{event.error()};
      auto handler = u32_arg(invocation, command, "handler");
      if (!handler) return Error{handler.error()};
      // The listener is registered under the calling webview's label, and the new id is answered
      // as a bare JSON number.
      auto id = context.events.listen(invocation.webview_label, event.value(), handler.value());
      if (!id) return Error{id.error()};
      return std::to_string(id.value());
    }
    if (command == "unlisten") {
      auto event = string_arg(invocation, command, "event");
      if (!event) return Error{event.error()};
      auto id = u32_arg(invocation, command, "eventId");
      if (!id) return Error{id.error()};
      // Removal is keyed by the same webview label as listen, together with the event name and the
      // id listen returned.
      if (auto done = context.events.unlisten(invocation.webview_label, event.value(), id.value()); !done) {
        return Error{done.error()};
      }
      return std::string("null");
    }
    if (command == "emit") {
      auto event = string_arg(invocation, command, "event");
      if (!event) return Error{event.error()};
      // The event name is checked here before anything is emitted.
      if (auto valid = check_event_name(event.value()); !valid) return Error{valid.error()};
      auto payload = optional_arg(invocation, command, "payload");
      if (!payload) return Error{payload.error()};
      // An absent or null payload is sent as the text "null"; any other value is re-serialised
      // compactly with dump().
      context.events.emit(event.value(), payload.value() ? payload.value()->dump() : "null");
      return std::string("null");
    }
    return std::nullopt;
  }
};

// Built by hand because integers need no escaping; 800 by 600 gives {"width":800,"height":600}.
std::string size_json(int width, int height) {
  return "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}";
}
std::string position_json(int x, int y) {
  return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
}
std::string bool_json(bool value) { return value ? "true" : "false"; }

class WindowPlugin : public Plugin {
 public:
  std::string_view name() const override { return "window"; }
  Answer call(std::string_view command, const Invocation& invocation, PluginContext& context) override {
    // This list must stay in step with the answers below. A command outside it returns nothing
    // before any window lookup, so it gets "not found" rather than "window not found".
    static constexpr std::string_view known[] = {
        "title",        "inner_size",   "outer_size",     "inner_position", "outer_position",  "scale_factor",
        "theme",        "is_fullscreen", "is_maximized",  "is_minimized",   "is_focused",      "is_decorated",
        "is_resizable", "is_visible",   "is_maximizable", "is_minimizable", "is_closable",     "is_enabled",
        "is_always_on_top"};
    if (std::find(std::begin(known), std::end(known), command) == std::end(known)) return std::nullopt;
    auto label_arg = optional_arg(invocation, command, "label");
    // An absent, null or non-string `label`, and arguments that are not an object, all fall back
    // to the calling window.
    std::string label = invocation.window_label;
    if (label_arg && label_arg.value() && label_arg.value()->is_string()) label = label_arg.value()->get<std::string>();
    // With no window system running (windows is null), every known command is refused as "window
    // not found".
    auto state = context.windows ? context.windows->window_state(label) : std::nullopt;
    if (!state) return Error{"window not found"};
    const WindowState& w = *state;
    if (command == "title") return json_text(w.title);
    if (command == "inner_size") return size_json(w.inner_width, w.inner_height);
    if (command == "outer_size") return size_json(w.outer_width, w.outer_height);
    if (command == "inner_position") return position_json(w.inner_x, w.inner_y);
    if (command == "outer_position") return position_json(w.outer_x, w.outer_y);
    if (command == "scale_factor") return std::to_string(w.scale_factor);
    if (command == "theme") return json_text(w.theme);
    // Each boolean query maps to one field of the state and is answered as a bare true or false.
    const std::pair<std::string_view, bool> flags[] = {
        {"is_fullscreen", w.fullscreen}, {"is_maximized", w.maximized},     {"is_minimized", w.minimized},
        {"is_focused", w.focused},       {"is_decorated", w.decorated},     {"is_resizable", w.resizable},
        {"is_visible", w.visible},       {"is_maximizable", w.maximizable}, {"is_minimizable", w.minimizable},
        {"is_closable", w.closable},     {"is_enabled", w.enabled},         {"is_always_on_top", w.always_on_top}};
    for (const auto& [flag, value] : flags) {
      if (command == flag) return bool_json(value);
    }
    return std::nullopt;  // unreachable: every known command is answered above
  }
};

class AppPlugin : public Plugin {
 public:
  std::string_view name() const override { return "app"; }
  Answer call(std::string_view command, const Invocation&, PluginContext& context) override {
    if (command == "name") return json_text(context.app.package.name);
    // The package version is turned to text first and then quoted as a JSON string.
    if (command == "version") return json_text(to_string(context.app.package.version));
    if (command == "identifier") return json_text(context.app.config.identifier);
    if (command == "host_version") return json_text(kHostVersion);
    return std::nullopt;
  }

 private:
  static constexpr std::string_view kHostVersion = "1.0.0";
};

// Plugins whose commands nothing in this program calls: present so the order and the access list
// stay whole, answering "not found" for every command.
class CommandlessPlugin : public Plugin {
 public:
  // Only the view is kept, so the text passed in must outlive the plugin; the string literals in
  // core_plugins do.
  explicit CommandlessPlugin(std::string_view name) : name_(name) {}
  std::string_view name() const override { return name_; }
  Answer call(std::string_view, const Invocation&, PluginContext&) override { return std::nullopt; }

 private:
  std::string_view name_;
};

}  // namespace

// Each call builds fresh instances that the caller owns. The push order is the order the header
// promises.
std::vector<std::unique_ptr<Plugin>> core_plugins() {
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<PathPlugin>());
  plugins.push_back(std::make_unique<EventPlugin>());
  plugins.push_back(std::make_unique<WindowPlugin>());
  plugins.push_back(std::make_unique<CommandlessPlugin>("webview"));
  plugins.push_back(std::make_unique<AppPlugin>());
  plugins.push_back(std::make_unique<CommandlessPlugin>("resources"));
  plugins.push_back(std::make_unique<CommandlessPlugin>("image"));
  plugins.push_back(std::make_unique<CommandlessPlugin>("menu"));
  return plugins;
}

}  // namespace qc
