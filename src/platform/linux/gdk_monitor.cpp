// GDK may only be used on the thread of GTK's main loop; the scan runs on a worker.
#include "platform/linux/gdk_monitor.h"

#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/linux/wayland_output_match.h"
#include "platform/linux/wayland_outputs.h"
#include "platform/linux/x11_screen.h"

// Last: gdkx.h brings in Xlib, whose macros (Status, None) clash with our names.
#include <gdk/gdk.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

namespace qc {

namespace {

// The program's window: GDK's first visible toplevel, so no help from the host is needed.
GdkWindow* first_visible_toplevel(GdkDisplay* display) {
  GList* windows = gdk_screen_get_toplevel_windows(gdk_display_get_default_screen(display));
  GdkWindow* found = nullptr;
  for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
    auto* window = static_cast<GdkWindow*>(item->data);
    if (gdk_window_get_window_type(window) == GDK_WINDOW_TOPLEVEL && gdk_window_is_visible(window)) {
      found = window;
    }
  }
  g_list_free(windows);
  return found;
}

// GDK's connection, which every check then shares; its error trap keeps an X error (an output gone
// between two requests) from ending the program.
ScreenSize x11_size(GdkDisplay* display) {
  gdk_x11_display_error_trap_push(display);
  const ScreenSize size = x11_screen_size(gdk_x11_display_get_xdisplay(display));
  gdk_x11_display_error_trap_pop_ignored(display);
  return size;
}

std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// GDK reads its connection between its event source's prepare and check; a read of ours begun in
// between would wait on this thread for GDK's, for ever. A source dispatched at GDK's priority or below
// comes after GDK's check in the same iteration of the default context, which GDK's source is on.
bool gdk_read_cannot_be_pending() {
  GSource* current = g_main_current_source();
  return current != nullptr && g_source_get_context(current) == g_main_context_default() &&
         g_source_get_priority(current) >= GDK_PRIORITY_EVENTS;
}

// On GDK's own connection; the monitor is found among the outputs by its make, model and position,
// since the registry of a read lists the outputs in an order of its own.
ScreenSize wayland_size(GdkDisplay* display, GdkMonitor* monitor) {
  if (!gdk_read_cannot_be_pending()) return ScreenSize{};
  const auto outputs = wayland_outputs(gdk_wayland_display_get_wl_display(display));
  if (!outputs) return ScreenSize{};
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  const MonitorIdentity identity{text_or_empty(gdk_monitor_get_manufacturer(monitor)),
                                 text_or_empty(gdk_monitor_get_model(monitor)), geometry.x, geometry.y};
  return monitor_output_size(identity, *outputs);
}

// On the main thread only.
std::optional<ScreenSize> read_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  if (GDK_IS_X11_DISPLAY(display)) return x11_size(display);
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* window = first_visible_toplevel(display)) {
    monitor = gdk_display_get_monitor_at_window(display, window);
  }
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return ScreenSize{};
  if (GDK_IS_WAYLAND_DISPLAY(display)) return wayland_size(display, monitor);
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  // Other backends (Broadway): the geometry is in application pixels, the scale factor turns them into
  // the device's own.
  const int scale = gdk_monitor_get_scale_factor(monitor);
  if (geometry.width <= 0 || geometry.height <= 0 || scale <= 0) return ScreenSize{};
  return ScreenSize{static_cast<std::uint64_t>(geometry.width) * static_cast<std::uint64_t>(scale),
                    static_cast<std::uint64_t>(geometry.height) * static_cast<std::uint64_t>(scale)};
}

struct PostedRead {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  std::optional<ScreenSize> size;
};

gboolean read_posted(gpointer data) noexcept {
  auto* read = static_cast<PostedRead*>(data);
  std::optional<ScreenSize> size = read_monitor();
  // Notified under the lock: the waiting thread owns `read` and may free it as soon as it sees `done`.
  std::lock_guard lock(read->mutex);
  read->size = size;
  read->done = true;
  read->answered.notify_one();
  return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<ScreenSize> gdk_monitor_size() {
  GMainContext* context = g_main_context_default();
  if (g_main_context_is_owner(context)) return read_monitor();
  // Free to take: no main loop runs, so a posted read would never be answered (no GTK in the process).
  if (g_main_context_acquire(context)) {
    g_main_context_release(context);
    return std::nullopt;
  }
  // An idle source rather than g_main_context_invoke, which runs the function right here whenever it
  // can take the context itself. At GDK's priority, not above: no read of GDK's is pending then.
  PostedRead read;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, GDK_PRIORITY_EVENTS);
  g_source_set_callback(source, &read_posted, &read, nullptr);
  g_source_attach(source, context);
  g_source_unref(source);
  std::unique_lock lock(read.mutex);
  read.answered.wait(lock, [&] { return read.done; });
  return read.size;
}

}  // namespace qc
