#include "platform/linux/wayland_outputs.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/wayland_output_match.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace qc {

namespace {

struct Output {
  std::uint32_t global = 0;  // the registry's name of the output
  wl_output* proxy = nullptr;
  zxdg_output_v1* xdg = nullptr;
  WaylandOutput described;
};

void on_geometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                 const char*, const char*, std::int32_t transform) noexcept {
  static_cast<Output*>(data)->described.quarter_turn =
      transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
      transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 || transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
}

void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
             std::int32_t) noexcept {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  WaylandOutput& output = static_cast<Output*>(data)->described;
  output.mode_width = width;
  output.mode_height = height;
}

void on_done(void*, wl_output*) noexcept {}
void on_scale(void*, wl_output*, std::int32_t) noexcept {}
void on_name(void*, wl_output*, const char*) noexcept {}
void on_description(void*, wl_output*, const char*) noexcept {}

const wl_output_listener output_listener = {on_geometry, on_mode, on_done, on_scale, on_name, on_description};

// Only the name of an xdg-output is used; `data` is where it goes.
void on_logical_position(void*, zxdg_output_v1*, std::int32_t, std::int32_t) noexcept {}
void on_logical_size(void*, zxdg_output_v1*, std::int32_t, std::int32_t) noexcept {}
void on_xdg_done(void*, zxdg_output_v1*) noexcept {}
void on_xdg_name(void* data, zxdg_output_v1*, const char* name) noexcept {
  *static_cast<std::string*>(data) = name != nullptr ? name : "";
}
void on_xdg_description(void*, zxdg_output_v1*, const char*) noexcept {}

const zxdg_output_v1_listener xdg_output_listener = {on_logical_position, on_logical_size, on_xdg_done,
                                                     on_xdg_name, on_xdg_description};

void release(Output& output) {
  if (output.xdg != nullptr) zxdg_output_v1_destroy(output.xdg);
  // Before version 3 the compositor keeps its side until the connection ends: nothing can free it.
  if (wl_output_get_version(output.proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output.proxy);
  } else {
    wl_output_destroy(output.proxy);
  }
}

// One registry for the life of the connection, on a queue of its own: wl_registry has no destructor
// request, so a registry for every read would pile up on the compositor's side. Between reads its
// events (outputs that come and go, new modes) wait on that queue; a read dispatches them.
struct Watch {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  wl_display* wrapper = nullptr;  // the display's proxy, sending on `queue`
  wl_registry* registry = nullptr;
  zxdg_output_manager_v1* xdg_manager = nullptr;
  std::list<Output> outputs;  // addresses stay put: each is its proxies' listener data
  bool bound_new = false;     // since the last round trip

  explicit Watch(wl_display* connection) : display(connection), queue(wl_display_create_queue(connection)) {
    if (queue == nullptr) return;
    wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(connection));
    if (wrapper == nullptr) return;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    registry = wl_display_get_registry(wrapper);
  }

  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  // Only for a watch that never got its registry; a working one lives as long as the connection.
  ~Watch() {
    if (wrapper != nullptr) wl_proxy_wrapper_destroy(wrapper);
    if (queue != nullptr) wl_event_queue_destroy(queue);
  }
};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) noexcept {
  auto* watch = static_cast<Watch*>(data);
  // Never above what the compositor offers: a bind beyond it is a protocol error, which ends GDK's
  // connection and with it the program.
  if (std::strcmp(interface, wl_output_interface.name) == 0) {
    // Version 3 for a release that frees the compositor's side as well.
    const std::uint32_t bound = std::min<std::uint32_t>(version, WL_OUTPUT_RELEASE_SINCE_VERSION);
    auto* proxy = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, bound));
    if (proxy == nullptr) return;
    Output& output = watch->outputs.emplace_back();
    output.global = name;
    output.proxy = proxy;
    wl_output_add_listener(proxy, &output_listener, &output);
    watch->bound_new = true;
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 &&
             watch->xdg_manager == nullptr) {
    const std::uint32_t bound = std::min<std::uint32_t>(
        version, static_cast<std::uint32_t>(zxdg_output_manager_v1_interface.version));
    watch->xdg_manager = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, bound));
    watch->bound_new = true;
  }
}

void on_global_remove(void* data, wl_registry*, std::uint32_t name) noexcept {
  auto* watch = static_cast<Watch*>(data);
  watch->outputs.remove_if([name](Output& output) {
    if (output.global != name) return false;
    release(output);
    return true;
  });
}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

// Each output's name comes with its xdg-output.
void ask_for_xdg_outputs(Watch& watch) {
  if (watch.xdg_manager == nullptr) return;
  for (Output& output : watch.outputs) {
    if (output.xdg != nullptr) continue;
    output.xdg = zxdg_output_manager_v1_get_xdg_output(watch.xdg_manager, output.proxy);
    if (output.xdg == nullptr) continue;
    zxdg_output_v1_add_listener(output.xdg, &xdg_output_listener, &output.described.name);
    watch.bound_new = true;
  }
}

// The name of an output proxy of GDK's, told on the watch's queue: the xdg-output is made by the watch's
// manager, whose queue it takes, so GDK's own queue never sees its events.
struct AskedName {
  zxdg_output_v1* xdg = nullptr;
  std::string name;

  AskedName() = default;
  AskedName(const AskedName&) = delete;
  AskedName& operator=(const AskedName&) = delete;
  ~AskedName() {
    if (xdg != nullptr) zxdg_output_v1_destroy(xdg);
  }

  void ask(Watch& watch, wl_output* output) {
    if (xdg != nullptr || watch.xdg_manager == nullptr) return;
    xdg = zxdg_output_manager_v1_get_xdg_output(watch.xdg_manager, output);
    if (xdg == nullptr) return;
    zxdg_output_v1_add_listener(xdg, &xdg_output_listener, &name);
    watch.bound_new = true;
  }
};

// The watch of `display`, made on first use; under `reading` only.
Watch* watch_of(wl_display* display) {
  static Watch* watch = nullptr;
  if (watch != nullptr && watch->display == display) return watch;
  auto made = std::make_unique<Watch>(display);
  if (made->registry == nullptr) return nullptr;
  wl_registry_add_listener(made->registry, &registry_listener, made.get());
  // A watch of a display GDK has closed is left as it is: its proxies went with the connection.
  watch = made.release();
  return watch;
}

// The watch's queue is dispatched by one read at a time.
std::mutex reading;

}  // namespace

NamedOutputSize wayland_output_size(wl_display* display, wl_output* output, const std::string& known) {
  if (display == nullptr || output == nullptr) return NamedOutputSize{};
  std::lock_guard lock(reading);
  Watch* watch = watch_of(display);
  if (watch == nullptr) return NamedOutputSize{};
  // Asked once for each of GDK's outputs: wlroots answers with a wl_output.done to GDK's output too.
  AskedName asked;
  asked.name = known;
  const auto ask = [&] {
    if (asked.name.empty()) asked.ask(*watch, output);
  };
  ask();
  // Each round trip brings what was asked in the one before: the globals, then their events. An output
  // that arrives during a read takes two more at most, its xdg-output among them.
  for (int trips = 0; trips < 4; ++trips) {
    watch->bound_new = false;
    if (wl_display_roundtrip_queue(display, watch->queue) < 0) return NamedOutputSize{};
    ask_for_xdg_outputs(*watch);
    ask();
    if (!watch->bound_new) break;
  }
  std::vector<WaylandOutput> outputs;
  for (const Output& each : watch->outputs) outputs.push_back(each.described);
  return NamedOutputSize{asked.name, named_output_size(asked.name, outputs)};
}

}  // namespace qc
