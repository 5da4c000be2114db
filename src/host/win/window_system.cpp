// The Win32 backend: the event loop of the main thread. The WebView2 SDK is not available to this
// build, so a window, which needs its web view, cannot be created.
#include "host/window_system.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "host/app.h"
#include "host/win/main_thread_queue.h"
#include "platform/windows/dpi_awareness.h"

namespace qc {

Status run_window_system(App& app) {
  // Before anything reads a screen size, so that sizes are in physical pixels.
  make_process_dpi_aware();
  MSG message;
  // Gives the thread its message queue, so that posts from now on wake the loop.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  for (const auto& window : app.context().config.windows) {
    if (window.create) return Error{"the WebView2 runtime is not part of this build"};
  }
  drain_main_thread_queue();
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == kDrainMessage) {
      drain_main_thread_queue();
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Workers may still be inside a check: end here without tearing down what they use.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace qc
