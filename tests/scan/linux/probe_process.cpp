/*
 * Builds a child environment from this process's own, leaving out DISPLAY, WAYLAND_DISPLAY,
 * XDG_RUNTIME_DIR, GDK_BACKEND and SWAYSOCK, then appends the caller's extra entries last.
 */
#include "probe_process.h"

extern char** environ;

namespace qc::testing {

std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Matching on the name plus "=" drops only those exact variables, not others that merely start
    // with the same letters.
    if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=") ||
        text.starts_with("XDG_RUNTIME_DIR=") || text.starts_with("GDK_BACKEND=") ||
        text.starts_with("SWAYSOCK=")) {
      continue;
    }
    entries.push_back(text);
  }
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

}  // namespace qc::testing
