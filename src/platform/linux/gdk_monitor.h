// The screen read on the thread of GTK's main loop, one read at a time, through GDK's own connection,
// which every check then shares.
#pragma once

#include <optional>

#include "platform/system_facts.h"

namespace qc {

// thread_safe: posts the read to the thread that runs the default GLib main context (GTK's main
// loop) and waits for it. In physical pixels: on X11 as XRandR reports it on GDK's connection; under
// Wayland, on GDK's connection too, the current mode of the output that holds the first visible window,
// else of the first one, and 0 x 0 when no output is surely that one. On the main loop's own thread
// the read runs there and then; under Wayland only inside a source of GDK's event priority or below,
// else 0 x 0. Absent where no main loop runs or GDK has no display.
std::optional<ScreenSize> gdk_monitor_size();

}  // namespace qc
