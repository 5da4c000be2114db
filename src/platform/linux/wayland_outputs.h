// The outputs of a Wayland compositor in physical pixels, which GDK 3 does not give at fractional scales
// (its monitor geometry is then the logical size, its scale factor an integer).
#pragma once

#include <optional>
#include <vector>

#include "platform/system_facts.h"

namespace qc {

// The current mode of every wl_output, in the order the compositor announces them, turned as each output
// shows it; 0 x 0 for an output that reports no current mode. Read on a connection of its own to the
// compositor WAYLAND_DISPLAY names, as GDK's is; absent when that connection fails.
std::optional<std::vector<ScreenSize>> wayland_output_sizes();

}  // namespace qc
