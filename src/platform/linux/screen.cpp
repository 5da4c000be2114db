// The primary monitor's size: through GDK on the thread of GTK's main loop, where one connection serves
// every check; where no main loop runs, through an X connection of its own.
#include "platform/linux/gdk_monitor.h"
#include "platform/linux/linux_system_facts.h"
#include "platform/linux/x11_screen.h"

#include <memory>

// Last: Xlib defines macros such as Status and None that clash with our names.
#include <X11/Xlib.h>

namespace qc {

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

ScreenSize LinuxSystemFacts::primary_screen_size() {
  if (auto size = gdk_monitor_size()) return *size;
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return {};
  return x11_screen_size(display.get());
}

}  // namespace qc
