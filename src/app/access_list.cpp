// The page may call these framework and plugin commands, from window `main` and its own content.
#include "app/app_context.h"

namespace qc {
namespace {

// One plugin with its command names; main_window_authority turns each pair into a key
// "plugin:<plugin>|<command>".
struct PluginCommands {
  std::string_view plugin;
  std::initializer_list<std::string_view> commands;
};

// Every command the page may call. None of the window entries set anything, and the only one that
// changes the window is internal_toggle_maximize.
const PluginCommands kAllowed[] = {
    {"app", {"identifier", "name", "version", "host_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs",
     {"copy_file", "create", "exists", "ftruncate", "mkdir", "read_dir", "read_file", "read_text_file",
      "read_text_file_lines", "read_text_file_lines_next", "remove", "rename", "truncate", "write", "write_file",
      "write_text_file"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
      "text"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position", "inner_size",
      "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
      "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable",
      "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "scale_factor",
      "theme", "title"}},
};

}  // namespace

Authority main_window_authority() {
  Authority authority;
  // One grant shared by every command: local execution, window "main" only.
  const CommandGrant grant{ExecutionContext::local, {"main"}, {}};
  for (const auto& [plugin, commands] : kAllowed) {
    for (std::string_view command : commands) {
      // For example "plugin:fs|read_file". Assignment, not appending, so a name listed twice still
      // yields one grant.
      authority.allowed["plugin:" + std::string(plugin) + "|" + std::string(command)] = {grant};
    }
  }
  authority.global_scopes["fs"] = Scope{{{{"path", "$DESKTOP"}}, {{"path", "$DESKTOP/*"}}}, {}};
  // The opener may open only mailto, tel, http and https addresses.
  authority.global_scopes["opener"] =
      Scope{{{{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}}, {}};
  return authority;
}

}  // namespace qc
