#include "platform/linux/wayland_output_match.h"

namespace qc {

namespace {

std::uint64_t pixels(std::int32_t value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; }

}  // namespace

MonitorIdentity gdk_monitor_identity(const WaylandOutput& output) {
  int x = output.x;
  int y = output.y;
  bool divided = true;
  if (output.logical && output.logical->width != 0 && output.logical->height != 0) {
    x = output.logical->x;
    y = output.logical->y;
    // GDK compares with the mode before the transform, as it stores it.
    divided = output.logical->width == output.mode_width || output.logical->height == output.mode_height;
  }
  // Towards zero, as GDK's C division; a scale below 1 breaks the protocol.
  if (divided && output.scale > 1) {
    x /= output.scale;
    y /= output.scale;
  }
  return MonitorIdentity{output.make, output.model, x, y};
}

ScreenSize shown_size(const WaylandOutput& output) {
  const std::uint64_t width = pixels(output.mode_width);
  const std::uint64_t height = pixels(output.mode_height);
  return output.quarter_turn ? ScreenSize{height, width} : ScreenSize{width, height};
}

ScreenSize monitor_output_size(const MonitorIdentity& monitor, const std::vector<WaylandOutput>& outputs) {
  const WaylandOutput* found = nullptr;
  for (const WaylandOutput& output : outputs) {
    if (gdk_monitor_identity(output) != monitor) continue;
    if (found != nullptr) return ScreenSize{};
    found = &output;
  }
  return found != nullptr ? shown_size(*found) : ScreenSize{};
}

}  // namespace qc
