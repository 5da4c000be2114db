// The GTK 3 + WebKitGTK 4.1 backend: the event loop, the descriptor's windows and their web views.
#include "host/window_system.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "host/app.h"
#include "host/callback_guard.h"
#include "host/gtk/bridge_script.h"
#include "host/gtk/random_call_key.h"
#include "host/gtk/scheme_handler.h"
#include "host/uri_origin.h"

namespace qc {
namespace {

// Maps each label to its GTK window, filled by create_window. window_state reads the live GTK
// state on every query, so nothing here is cached.
class GtkWindowQueries : public WindowQueries {
 public:
  // A repeated label replaces the earlier window.
  void add(std::string label, GtkWindow* window) { windows_[std::move(label)] = window; }

  std::optional<WindowState> window_state(std::string_view label) const override {
    auto it = windows_.find(std::string(label));
    if (it == windows_.end()) return std::nullopt;
    GtkWindow* window = it->second;
    // This is null until the window is realized; the outer box then stays equal to the inner one,
    // and all state flags keep their defaults.
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    WindowState state;
    state.title = gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(window, &width, &height);
    gtk_window_get_position(window, &x, &y);
    // GTK reports logical pixels, so this scales them to device pixels. For example, 800×600 at
    // scale 2 gives 1600×1200.
    state.inner_width = width * scale;
    state.inner_height = height * scale;
    state.inner_x = x * scale;
    state.inner_y = y * scale;
    state.outer_width = state.inner_width;
    state.outer_height = state.inner_height;
    state.outer_x = state.inner_x;
    state.outer_y = state.inner_y;
    if (gdk_window) {
      GdkRectangle frame;
      // The frame extents include the decorations, so the outer box can be larger than the inner
      // one.
      gdk_window_get_frame_extents(gdk_window, &frame);
      state.outer_width = frame.width * scale;
      state.outer_height = frame.height * scale;
      state.outer_x = frame.x * scale;
      state.outer_y = frame.y * scale;
      GdkWindowState flags = gdk_window_get_state(gdk_window);
      state.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
      state.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
      state.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
      state.always_on_top = flags & GDK_WINDOW_STATE_ABOVE;
    }
    state.scale_factor = scale;
    state.focused = gtk_window_is_active(window);
    state.decorated = gtk_window_get_decorated(window);
    state.resizable = gtk_window_get_resizable(window);
    state.visible = gtk_widget_get_visible(GTK_WIDGET(window));
    // GTK has no separate maximize switch here, so this follows resizable.
    state.maximizable = state.resizable;
    state.closable = gtk_window_get_deletable(window);
    state.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window));
    gboolean dark = FALSE;
    // The theme comes from the default GTK setting, so every window reports the same value.
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    state.theme = dark ? "dark" : "light";
    return state;
  }

 private:
  std::map<std::string, GtkWindow*> windows_;
};

// The window never leaves the app: other origins go to the opener (through the page's click
// script) or nowhere.
bool may_go_ahead(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return false;
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return true;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(
      webkit_navigation_policy_decision_get_navigation_action(navigation));
  const char* uri = webkit_uri_request_get_uri(request);
  return uri && uri_origin(uri) == kAppOrigin;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  // Returning FALSE leaves the decision to WebKit's default. Returning TRUE after ignore refuses
  // it.
  bool go_ahead = false;  // a fault refuses the navigation
  run_guarded("the navigation decision", [&] { go_ahead = may_go_ahead(decision, type); });
  if (go_ahead) return FALSE;  // WebKit's own handling
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A new document replaces the page, and the old page's handlers are gone with it. Committed rather
// than started: a navigation that is refused or fails before it commits leaves the old page, and its
// listeners, in place. The new page's first call travels behind the commit notice, so it is never
// dropped.
void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer app_pointer) {
  // Earlier load events are skipped, because the old page is still live until the commit.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  run_guarded("dropping the listeners of the page that went", [&] {
    const char* label = static_cast<const char*>(g_object_get_data(G_OBJECT(web_view), "qc-label"));
    // A web view without a label drops the listeners stored under the empty label.
    static_cast<App*>(app_pointer)->events().drop_listeners(label ? label : "");
  });
}

// Deliveries hold the web view by a plain pointer: once it is destroyed, none may reach it. Work
// already posted to the main thread may still run in the loop's last turn after the close.
void on_web_view_destroyed(WebKitWebView* web_view, gpointer app_pointer) {
  run_guarded("detaching the web view that went", [&] {
    const char* label = static_cast<const char*>(g_object_get_data(G_OBJECT(web_view), "qc-label"));
    // Uses the same label lookup as the load handler, so both act on the same entry.
    static_cast<App*>(app_pointer)->events().detach_webview(label ? label : "");
  });
}

WebKitWebContext* create_web_context(const AppContext& context) {
  // Storage and cache go under the user's XDG data and cache folders, one folder per app
  // identifier, so apps with different identifiers do not share cookies or storage.
  std::string data_dir = std::string(g_get_user_data_dir()) + "/" + context.config.identifier;
  std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + context.config.identifier;
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data);
  // Only this function's reference is dropped; the context holds the manager from here on.
  g_object_unref(data);
  return web_context;
}

WebKitUserContentManager* create_content_manager(const App& app, std::string_view call_key) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // The top frame only: the call key must not reach any other frame.
  std::vector<std::string> scripts{bridge_script(kAppOrigin, call_key)};
  for (const auto& plugin : app.plugins()) {
    if (auto script = plugin->initialization_script(); !script.empty()) scripts.push_back(std::move(script));
  }
  for (const auto& source : scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }
  return manager;
}

void set_icon(GtkWindow* window, std::span<const std::uint8_t> rgba) {
  // Only an exact 16×16 RGBA image of 1024 bytes is used. Any other size leaves the window without
  // an icon. The row stride is 16 × 4 = 64 bytes.
  if (rgba.size() != 16 * 16 * 4) return;
  // The pixels stay in the executable's read-only data; the pixbuf only refers to them.
  GdkPixbuf* icon =
      gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, 16, 16, 16 * 4, nullptr, nullptr);
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);
}

Status create_window(App& app, WebKitWebContext* web_context, std::string_view call_key,
                     const WindowConfig& config, GtkWindowQueries& queries) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (widget == nullptr) return Error{"failed to create the window " + config.label};
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // A position is applied only when both x and y are given, and it comes after the centering
  // request.
  if (config.x && config.y) gtk_window_move(window, static_cast<int>(*config.x), static_cast<int>(*config.y));
  set_icon(window, app.context().default_window_icon_rgba);

  WebKitUserContentManager* manager = create_content_manager(app, call_key);
  GtkWidget* view_widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                                   "user-content-manager", manager, nullptr));
  // The web view keeps its own reference through the property, so this one can go.
  g_object_unref(manager);
  // An early return here leaves the created window unshown and unregistered.
  if (view_widget == nullptr) return Error{"failed to create the web view of " + config.label};
  WebKitWebView* web_view = WEBKIT_WEB_VIEW(view_widget);
  // The label lives on the web view and is freed with it. The scheme handler, the load handler and
  // the destroy handler read it back from here.
  g_object_set_data_full(G_OBJECT(web_view), "qc-label", g_strdup(config.label.c_str()), g_free);
  WebKitSettings* settings = webkit_web_view_get_settings(web_view);
  webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
  webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), &app);
  g_signal_connect(web_view, "destroy", G_CALLBACK(on_web_view_destroyed), &app);

  // Events for this label are run as script in the view. Nothing waits for the result, and errors
  // are not collected.
  app.events().attach_webview(config.label, [web_view](const std::string& script) {
    webkit_web_view_evaluate_javascript(web_view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  });
  queries.add(config.label, window);

  gtk_container_add(GTK_CONTAINER(window), view_widget);
  // Closing any one window ends the main loop, and with it the process.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  std::string start = std::string(kAppOrigin) + "/" + config.url;
  webkit_web_view_load_uri(web_view, start.c_str());
  // Maximize and fullscreen are requested before the window is shown.
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  if (config.visible) {
    gtk_widget_show_all(widget);
    // Focus is requested only for visible windows.
    if (config.focus) gtk_window_present(window);
  }
  return success();
}

}  // namespace

Status run_window_system(App& app) {
  // The display name shown on failure comes from the --display argument if one was given,
  // otherwise from DISPLAY.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = gdk_get_display_arg_name();
    if (display == nullptr) display = std::getenv("DISPLAY");
    return Error{std::string("cannot open display: ") + (display ? display : "")};
  }
  // One key for the whole process. The scheme handler and every window's bridge script get the
  // same value.
  auto call_key = random_call_key();
  if (!call_key) return Error{call_key.error()};
  WebKitWebContext* web_context = create_web_context(app.context());
  register_app_scheme(web_context, app, call_key.value());
  // Static, so the pointer given to the app stays valid until the process ends.
  static GtkWindowQueries queries;
  app.set_window_queries(&queries);
  for (const auto& window : app.context().config.windows) {
    if (!window.create) continue;
    // The first window that fails stops startup. Windows already created stay up, but the loop
    // never starts.
    if (auto created = create_window(app, web_context, call_key.value(), window, queries); !created)
      return created;
  }
  // Blocks until a window's destroy handler calls gtk_main_quit.
  gtk_main();
  // Workers may still be inside a check: end here without tearing down what they use. quick_exit
  // still runs what was registered for it, such as ending the running check scripts.
  std::fflush(nullptr);
  // quick_exit never returns, so no return statement follows.
  std::quick_exit(0);
}

}  // namespace qc
