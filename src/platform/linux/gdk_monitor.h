// The screen read through GDK's own connection, which every check then shares; GDK itself is touched on
// the thread of GTK's main loop only.
#pragma once

#include <optional>

#include "platform/system_facts.h"

namespace qc {

// thread_safe: in physical pixels, the monitor that holds the first visible window, else the first one.
// On X11 as XRandR reports it on GDK's connection, read on the thread that runs the default GLib main
// context (GTK's main loop). Under Wayland that thread only hands over GDK's wl_output of the monitor
// and the calling thread reads the output's current mode, 0 x 0 when no output is surely that one;
// called on that thread itself, which must never wait for a Wayland read, the answer is what the last
// read on another thread found for the monitor, 0 x 0 before any. Absent where no main loop runs or GDK
// has no display.
std::optional<ScreenSize> gdk_monitor_size();

}  // namespace qc
