// Which of the compositor's outputs GDK shows as a monitor. Matched by what identifies an output, never
// by its place in the list: a registry of our own lists an output that went and came back last, while
// GDK may still hold it where it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_facts.h"

namespace qc {

// xdg-output's logical position and size, in the compositor's layout.
struct LogicalGeometry {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// One output as the compositor describes it to a client.
struct WaylandOutput {
  std::string make;  // wl_output.geometry
  std::string model;
  std::int32_t x = 0;  // wl_output.geometry; wlroots always sends 0
  std::int32_t y = 0;
  std::int32_t mode_width = 0;  // the current mode, before the output's transform
  std::int32_t mode_height = 0;
  bool quarter_turn = false;  // the mode's width is shown upright
  std::int32_t scale = 1;     // wl_output.scale, a whole number
  // Where the compositor offers xdg-output.
  std::optional<LogicalGeometry> logical;
};

// What GDK's monitor shows of its output.
struct MonitorIdentity {
  std::string make;   // gdk_monitor_get_manufacturer
  std::string model;  // gdk_monitor_get_model
  int x = 0;          // gdk_monitor_get_geometry
  int y = 0;
  bool operator==(const MonitorIdentity&) const = default;
};

// The identity GDK 3.24 gives the output's monitor (gdkscreen-wayland.c, apply_monitor_change): make
// and model from wl_output; the position from xdg-output when it has a size, else from wl_output. The
// position is divided by the scale when it comes from wl_output, or when xdg-output's size is the mode's
// own (a compositor that sends physical pixels there).
MonitorIdentity gdk_monitor_identity(const WaylandOutput& output);

// The output's current mode in physical pixels, turned as the output shows it; 0 x 0 without one.
ScreenSize shown_size(const WaylandOutput& output);

// The size of the one output whose monitor is `monitor`; 0 x 0 when none is or several are, since a
// guess could be another output's size.
ScreenSize monitor_output_size(const MonitorIdentity& monitor, const std::vector<WaylandOutput>& outputs);

}  // namespace qc
