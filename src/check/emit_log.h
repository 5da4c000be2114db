// Progress lines of a check, sent to the page as `log` events.
#pragma once

#include <string_view>

#include "core/event_emitter.h"

namespace qc {

// thread_safe: never fails and never waits for the page; a line nobody listens to is lost.
void emit_log(EventEmitter& app, std::string_view message) noexcept;

}  // namespace qc
