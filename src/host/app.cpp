/*
 * Builds the application from core and added plugins and routes each page call. Builder::build
 * puts the core plugins first, then the added ones, and refuses duplicate names. App::dispatch
 * gives calls without the plugin prefix to the app's handler, for local callers only. It gives
 * plugin calls, once the access list passes them, to the plugin named between the prefix and the
 * first bar.
 */
#include "host/app.h"

#include <set>

#include "host/acl.h"
#include "host/plugins/plugins.h"
#include "host/window_system.h"

namespace qc {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

std::string not_found_text(std::string_view command) { return "Command " + std::string(command) + " not found"; }

}  // namespace

App::App(AppContext context, std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler handler,
         MainThread& main_thread)
    : context_(std::move(context)),
      plugins_(std::move(plugins)),
      handler_(handler),
      main_thread_(main_thread),
      events_(main_thread),
      workers_(default_worker_count()) {}

Status App::run() { return run_window_system(*this); }

void App::emit(std::string_view event, std::string payload_json) noexcept { events_.emit(event, std::move(payload_json)); }

Status App::spawn(std::function<void()> task) noexcept { return workers_.spawn(std::move(task)); }

void App::dispatch(Invocation invocation) {
  invocation.app = this;
  const std::string& command = invocation.command;
  CallOrigin origin{invocation.window_label, invocation.webview_label, invocation.local};
  if (!command.starts_with(kPluginPrefix)) {
    // Application commands have no access-list entry, but only the app's own content may call them.
    if (!invocation.local) return invocation.reply.reject(not_allowed_text(command));
    // The reply and the name are copied before the handler runs, because the handler takes the
    // invocation by non-const reference and can change it.
    ReplyHandle reply = invocation.reply;
    std::string name = command;
    // A handler returns false for a name it does not know, which becomes a not-found rejection.
    if (!handler_(invocation)) reply.reject(not_found_text(name));
    return;
  }
  if (auto allowed = check_command_allowed(context_.authority, command, origin); !allowed) {
    return invocation.reply.reject(allowed.error());
  }
  std::string_view rest = std::string_view(command).substr(kPluginPrefix.size());
  // "plugin:fs|write_text_file" gives plugin "fs" and command "write_text_file"; "plugin:fs" with
  // no bar gives an empty command.
  auto bar = rest.find('|');
  std::string_view plugin_name = rest.substr(0, bar);
  std::string_view plugin_command = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  for (const auto& plugin : plugins_) {
    if (plugin->name() != plugin_name) continue;
    PluginContext plugin_context{context_, events_, windows_};
    auto answer = plugin->call(plugin_command, invocation, plugin_context);
    // An empty answer means the plugin has no such command. An answer holding an error is the
    // command's own failure, passed on as its text.
    if (!answer) return invocation.reply.reject(not_found_text(command));
    if (!*answer) return invocation.reply.reject(answer->error());
    return invocation.reply.resolve(std::move(answer->value()));
  }
  // The access list admitted the name, but no registered plugin bears it.
  invocation.reply.reject(not_found_text(command));
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  handler_ = handler;
  return *this;
}

Result<std::unique_ptr<App>> Builder::build(AppContext context, MainThread& main_thread) && {
  std::vector<std::unique_ptr<Plugin>> all = core_plugins();
  for (auto& plugin : plugins_) all.push_back(std::move(plugin));
  std::set<std::string_view> names;
  for (const auto& plugin : all) {
    // The set holds views into names of plugins that `all` still owns, and `all` outlives the set.
    if (!names.insert(plugin->name()).second) {
      return Error{"plugin " + std::string(plugin->name()) + " registered twice"};
    }
  }
  return std::make_unique<App>(std::move(context), std::move(all), handler_, main_thread);
}

}  // namespace qc
