#include "check/emit_log.h"

#include "core/json_string.h"

namespace qc {

void emit_log(EventEmitter& app, std::string_view message) noexcept {
  try {
    app.emit("log", to_json_string(message));
  } catch (...) {
    // Only allocation can fail here; a lost progress line must not stop the check.
  }
}

}  // namespace qc
