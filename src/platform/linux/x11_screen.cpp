/*
 * Reads the screen size over XRandR on the caller's X connection. It tries the primary output
 * first, then the outputs in the server's list order, and falls back to the core screen size when
 * XRandR is absent or no output shows a mode. Each XRandR reply is owned by a unique_ptr with a
 * matching free functor, so every early return frees it.
 */
#include "platform/linux/x11_screen.h"

#include <memory>
#include <optional>

// Last: Xlib defines macros such as Status and None that clash with our names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace qc {

namespace {

struct ResourcesFree {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct OutputFree {
  void operator()(XRROutputInfo* output) const { XRRFreeOutputInfo(output); }
};
struct CrtcFree {
  void operator()(XRRCrtcInfo* crtc) const { XRRFreeCrtcInfo(crtc); }
};

// The size of the mode the output shows now; absent when it is off or disconnected.
std::optional<ScreenSize> output_size(Display* display, XRRScreenResources* resources, RROutput id) {
  std::unique_ptr<XRROutputInfo, OutputFree> output(XRRGetOutputInfo(display, resources, id));
  // An output that is connected but has no CRTC is switched off, so it gives no size.
  if (!output || output->connection != RR_Connected || output->crtc == None) return std::nullopt;
  std::unique_ptr<XRRCrtcInfo, CrtcFree> crtc(XRRGetCrtcInfo(display, resources, output->crtc));
  // A zero side is skipped so the search goes on to another output.
  if (!crtc || crtc->width == 0 || crtc->height == 0) return std::nullopt;
  return ScreenSize{crtc->width, crtc->height};
}

std::optional<ScreenSize> randr_size(Display* display) {
  int event_base = 0;
  int error_base = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base)) return std::nullopt;
  Window root = DefaultRootWindow(display);
  // The Current variant returns the configuration the server already knows, without polling the
  // hardware for changes.
  std::unique_ptr<XRRScreenResources, ResourcesFree> resources(XRRGetScreenResourcesCurrent(display, root));
  if (!resources) return std::nullopt;
  RROutput primary = XRRGetOutputPrimary(display, root);
  if (primary != None) {
    if (auto size = output_size(display, resources.get(), primary)) return size;
  }
  for (int i = 0; i < resources->noutput; ++i) {
    if (auto size = output_size(display, resources.get(), resources->outputs[i])) return size;
  }
  return std::nullopt;
}

}  // namespace

ScreenSize x11_screen_size(Display* display) {
  if (auto size = randr_size(display)) return *size;
  int screen = DefaultScreen(display);
  return ScreenSize{static_cast<std::uint64_t>(DisplayWidth(display, screen)),
                    static_cast<std::uint64_t>(DisplayHeight(display, screen))};
}

}  // namespace qc
