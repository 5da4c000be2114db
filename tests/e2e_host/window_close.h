// What a window manager sends when the user clicks a window's close button. Apart from the tests,
// since Xlib's macros (None, Bool) clash with GoogleTest's names.
#pragma once

#include <string>

namespace qc::testing {

// WM_DELETE_WINDOW to the window with the given X id on the named display.
bool request_window_close(const std::string& display_name, unsigned long window);

}  // namespace qc::testing
