// The outputs of a Wayland compositor in physical pixels, which GDK 3 does not give at fractional scales
// (its monitor geometry is then the logical size, its scale factor an integer).
#pragma once

#include <optional>
#include <vector>

#include "platform/linux/wayland_output_match.h"

struct wl_display;

namespace qc {

// Every wl_output the compositor announces, in the order this reader bound them. Read on `display`,
// GDK's own connection, through one registry and event queue of the reader's own, kept for the
// connection's life: no descriptor is needed, a connection handed over in WAYLAND_SOCKET serves too,
// and events meant for GDK stay queued for GDK. On the thread that dispatches GDK's events, never while
// GDK has a read of the connection pending (ours would wait for it for ever). Absent when the
// connection fails.
std::optional<std::vector<WaylandOutput>> wayland_outputs(wl_display* display);

}  // namespace qc
