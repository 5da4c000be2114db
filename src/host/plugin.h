// A named group of "plugin:NAME|COMMAND" commands. The access list is checked before `call`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "host/app_context.h"
#include "host/event_registry.h"
#include "host/invocation.h"
#include "host/window_queries.h"

namespace qc {

struct PluginContext {
  const AppContext& app;
  EventRegistry& events;
  const WindowQueries* windows;  // null while no window system runs
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;

  // Script the page gets at document start, if any.
  virtual std::string initialization_script() const { return {}; }

  // Runs on the main thread. Nothing: the plugin has no such command. Otherwise the JSON answer or
  // the rejection text.
  virtual std::optional<Result<std::string>> call(std::string_view command, const Invocation& invocation,
                                                  PluginContext& context) = 0;
};

}  // namespace qc
