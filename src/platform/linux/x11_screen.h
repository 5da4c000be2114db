// The screen as XRandR reports it, on whichever X connection the caller holds.
#pragma once

#include "platform/system_facts.h"

// Xlib's Display, without Xlib's macros (Status, None), which clash with our names.
struct _XDisplay;

namespace qc {

// The primary output's mode, else the first output that shows one, else the X screen's size; in
// physical pixels, turned as the output shows them. On the thread that owns `display`.
ScreenSize x11_screen_size(_XDisplay* display);

}  // namespace qc
