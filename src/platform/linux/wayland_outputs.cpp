#include "platform/linux/wayland_outputs.h"

#include <wayland-client.h>

#include <cstring>
#include <deque>
#include <memory>

namespace qc {

namespace {

struct Output {
  wl_output* proxy = nullptr;
  std::int32_t mode_width = 0;
  std::int32_t mode_height = 0;
  bool quarter_turn = false;  // the mode's width is shown upright
};

void on_geometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                 const char*, const char*, std::int32_t transform) noexcept {
  static_cast<Output*>(data)->quarter_turn =
      transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
      transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 || transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
}

void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
             std::int32_t) noexcept {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* output = static_cast<Output*>(data);
  output->mode_width = width;
  output->mode_height = height;
}

void on_done(void*, wl_output*) noexcept {}
void on_scale(void*, wl_output*, std::int32_t) noexcept {}
void on_name(void*, wl_output*, const char*) noexcept {}
void on_description(void*, wl_output*, const char*) noexcept {}

const wl_output_listener output_listener = {on_geometry, on_mode, on_done, on_scale, on_name, on_description};

// Addresses stay put as outputs are added: each one is its proxy's listener data.
using Outputs = std::deque<Output>;

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) noexcept {
  if (std::strcmp(interface, wl_output_interface.name) != 0) return;
  // Version 1 has the geometry and mode events, and the round trip after binding ends them.
  auto* proxy = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
  if (proxy == nullptr) return;
  Output& output = static_cast<Outputs*>(data)->emplace_back();
  output.proxy = proxy;
  wl_output_add_listener(proxy, &output_listener, &output);
}

void on_global_remove(void*, wl_registry*, std::uint32_t) noexcept {}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

struct Disconnect {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

std::uint64_t pixels(std::int32_t value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; }

}  // namespace

std::optional<std::vector<ScreenSize>> wayland_output_sizes() {
  std::unique_ptr<wl_display, Disconnect> display(wl_display_connect(nullptr));
  if (!display) return std::nullopt;
  wl_registry* registry = wl_display_get_registry(display.get());
  if (registry == nullptr) return std::nullopt;
  Outputs outputs;
  wl_registry_add_listener(registry, &registry_listener, &outputs);
  // The first round trip brings the globals, the second each bound output's events.
  const bool answered = wl_display_roundtrip(display.get()) >= 0 && wl_display_roundtrip(display.get()) >= 0;
  std::vector<ScreenSize> sizes;
  for (const Output& output : outputs) {
    const std::uint64_t width = pixels(output.mode_width);
    const std::uint64_t height = pixels(output.mode_height);
    sizes.push_back(output.quarter_turn ? ScreenSize{height, width} : ScreenSize{width, height});
    wl_output_destroy(output.proxy);
  }
  wl_registry_destroy(registry);
  if (!answered) return std::nullopt;
  return sizes;
}

}  // namespace qc
