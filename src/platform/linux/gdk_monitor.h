// The monitor as GDK sees it, for window systems that Xlib cannot ask (Wayland).
#pragma once

#include <optional>

#include "platform/system_facts.h"

namespace qc {

// thread_safe: posts the read to the thread that runs the default GLib main context (GTK's main
// loop) and waits for it. The monitor that holds the first visible window, else the first one, in
// physical pixels. Absent where no main loop runs, GDK has no display, or the display is X11.
std::optional<ScreenSize> gdk_monitor_size();

}  // namespace qc
