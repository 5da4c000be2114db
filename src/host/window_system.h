// What the window system backend (GTK + WebKitGTK here) gives the portable host.
#pragma once

#include "core/result.h"
#include "host/main_thread.h"

namespace qc {

class App;

// thread_safe; lives for the whole process.
MainThread& window_system_main_thread();

// Creates the window system's event loop and every window of the descriptor, then runs the loop.
// Returns only when the set-up fails, with the reason; otherwise ends the process when the loop ends.
Status run_window_system(App& app);

}  // namespace qc
