// The outputs of a Wayland compositor in physical pixels, which GDK 3 does not give at fractional scales
// (its monitor geometry is then the logical size, its scale factor an integer).
#pragma once

#include <string>

#include "platform/system_facts.h"

struct wl_display;
struct wl_output;

namespace qc {

struct NamedOutputSize {
  std::string name;  // the output's name, "" where the compositor does not tell it
  ScreenSize size;
};

// The name and current mode of `output`, a wl_output of GDK's that must stay alive during the call, the
// mode turned as the output shows it; 0 x 0 when the name is unknown or the connection fails. `known` is
// the name an earlier read learnt for that very proxy, which it keeps for its life; "" has it asked
// for. Read on `display`, GDK's own connection, through one registry and event queue of the reader's
// own, kept for the connection's life: no descriptor is needed, a connection handed over in
// WAYLAND_SOCKET serves too, and events meant for GDK stay queued for GDK. The reads take turns. Never on
// the thread that dispatches GDK's events: a round trip there can wait for GDK's own read, which only
// that thread ends.
NamedOutputSize wayland_output_size(wl_display* display, wl_output* output, const std::string& known);

}  // namespace qc
