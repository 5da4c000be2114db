// The main thread's queue as the Win32 message loop drives it.
#pragma once

#include <windows.h>

namespace qc {

// Posted to the main thread (no window) when work is waiting.
constexpr UINT kDrainMessage = WM_APP + 1;

// Main thread only: runs everything posted so far, in order.
void drain_main_thread_queue();

}  // namespace qc
