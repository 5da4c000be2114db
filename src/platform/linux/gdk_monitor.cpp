// GDK may only be used on the thread of GTK's main loop; the scan runs on a worker.
#include "platform/linux/gdk_monitor.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>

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

// Under Wayland GDK knows the window's monitor from the outputs its surface has entered.
GdkMonitor* window_monitor(GdkDisplay* display) {
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* window = first_visible_toplevel(display)) {
    monitor = gdk_display_get_monitor_at_window(display, window);
  }
  return monitor != nullptr ? monitor : gdk_display_get_monitor(display, 0);
}

// GDK's connection, which every check then shares; its error trap keeps an X error (an output gone
// between two requests) from ending the program.
ScreenSize x11_size(GdkDisplay* display) {
  gdk_x11_display_error_trap_push(display);
  const ScreenSize size = x11_screen_size(gdk_x11_display_get_xdisplay(display));
  gdk_x11_display_error_trap_pop_ignored(display);
  return size;
}

// Other backends (Broadway): the geometry is in application pixels, the scale factor turns them into the
// device's own.
ScreenSize geometry_size(GdkMonitor* monitor) {
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  if (geometry.width <= 0 || geometry.height <= 0 || scale <= 0) return ScreenSize{};
  return ScreenSize{static_cast<std::uint64_t>(geometry.width) * static_cast<std::uint64_t>(scale),
                    static_cast<std::uint64_t>(geometry.height) * static_cast<std::uint64_t>(scale)};
}

// What the Wayland reads learnt of each of GDK's monitors: its output's name, which stays for the
// monitor's life, and the size the last read found, for reads on the main thread, which cannot read
// themselves. An entry goes with its monitor, so a new monitor at the same address starts afresh.
std::mutex found_mutex;
std::unordered_map<GdkMonitor*, NamedOutputSize> found;

void forget_monitor(gpointer, GObject* monitor) {
  std::lock_guard lock(found_mutex);
  found.erase(reinterpret_cast<GdkMonitor*>(monitor));
}

// On the main thread: the output's name, "" before any read has learnt it.
std::string watch_monitor(GdkMonitor* monitor) {
  std::lock_guard lock(found_mutex);
  const auto [entry, made] = found.try_emplace(monitor);
  if (made) g_object_weak_ref(G_OBJECT(monitor), &forget_monitor, nullptr);
  return entry->second.name;
}

// By a thread that holds a reference to `monitor`, so its entry is there.
void note(GdkMonitor* monitor, const NamedOutputSize& read) {
  std::lock_guard lock(found_mutex);
  found[monitor] = read;
}

ScreenSize noted_size(GdkMonitor* monitor) {
  std::lock_guard lock(found_mutex);
  const auto entry = found.find(monitor);
  return entry != found.end() ? entry->second.size : ScreenSize{};
}

// What the main thread gives the reading thread: the answer itself, or under Wayland GDK's wl_output of
// the window's monitor, kept alive by a reference to the monitor, whose end destroys the proxy.
struct Handover {
  std::optional<ScreenSize> size;
  wl_display* display = nullptr;
  GdkMonitor* monitor = nullptr;
  wl_output* output = nullptr;
  std::string name;  // of the output, where a read before has learnt it
};

Handover answer(std::optional<ScreenSize> size) {
  Handover handover;
  handover.size = size;
  return handover;
}

// On the main thread; never waits.
Handover hand_over() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return answer(std::nullopt);
  if (GDK_IS_X11_DISPLAY(display)) return answer(x11_size(display));
  GdkMonitor* monitor = window_monitor(display);
  if (monitor == nullptr) return answer(ScreenSize{});
  if (!GDK_IS_WAYLAND_DISPLAY(display)) return answer(geometry_size(monitor));
  wl_output* output = gdk_wayland_monitor_get_wl_output(monitor);
  if (output == nullptr) return answer(ScreenSize{});
  return Handover{std::nullopt, gdk_wayland_display_get_wl_display(display),
                  GDK_MONITOR(g_object_ref(monitor)), output, watch_monitor(monitor)};
}

// A round trip here could wait for a read GDK has begun on this very thread.
std::optional<ScreenSize> read_on_main_thread() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_WAYLAND_DISPLAY(display)) return hand_over().size;
  GdkMonitor* monitor = window_monitor(display);
  return monitor != nullptr ? noted_size(monitor) : ScreenSize{};
}

gboolean unref_monitor(gpointer monitor) noexcept {
  g_object_unref(monitor);
  return G_SOURCE_REMOVE;
}

struct PostedHandover {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  Handover handover;
};

gboolean hand_over_posted(gpointer data) noexcept {
  auto* posted = static_cast<PostedHandover*>(data);
  Handover handover = hand_over();
  // Notified under the lock: the waiting thread owns `posted` and may free it as soon as it sees `done`.
  std::lock_guard lock(posted->mutex);
  posted->handover = handover;
  posted->done = true;
  posted->answered.notify_one();
  return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<ScreenSize> gdk_monitor_size() {
  GMainContext* context = g_main_context_default();
  if (g_main_context_is_owner(context)) return read_on_main_thread();
  // Free to take: no main loop runs, so a posted hand-over would never come (no GTK in the process).
  if (g_main_context_acquire(context)) {
    g_main_context_release(context);
    return std::nullopt;
  }
  // An idle source rather than g_main_context_invoke, which runs the function right here whenever it
  // can take the context itself; at the default priority, as the sources of the host's own work.
  PostedHandover posted;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, &hand_over_posted, &posted, nullptr);
  g_source_attach(source, context);
  g_source_unref(source);
  Handover handover;
  {
    std::unique_lock lock(posted.mutex);
    posted.answered.wait(lock, [&] { return posted.done; });
    handover = posted.handover;
  }
  if (handover.monitor == nullptr) return handover.size;
  const NamedOutputSize read = wayland_output_size(handover.display, handover.output, handover.name);
  note(handover.monitor, read);
  // Let go where GDK runs: the last reference ends the monitor and destroys GDK's proxy.
  g_idle_add_full(G_PRIORITY_DEFAULT, &unref_monitor, handover.monitor, nullptr);
  return read.size;
}

}  // namespace qc
