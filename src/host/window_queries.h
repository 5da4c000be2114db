// Read-only facts about a window, as the backend reports them for the window plugin.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qc {

struct WindowState {
  std::string title;
  int inner_width = 0, inner_height = 0;  // physical pixels
  int outer_width = 0, outer_height = 0;
  int inner_x = 0, inner_y = 0;
  int outer_x = 0, outer_y = 0;
  double scale_factor = 1;
  bool fullscreen = false, maximized = false, minimized = false, focused = false, decorated = true,
       resizable = true, visible = true, maximizable = true, minimizable = true, closable = true,
       enabled = true, always_on_top = false;
  std::string theme;  // "light" or "dark"
};

class WindowQueries {
 public:
  virtual ~WindowQueries() = default;
  // Main thread only. Nothing when no window has that label.
  virtual std::optional<WindowState> window_state(std::string_view label) const = 0;
};

}  // namespace qc
