// The application descriptor of Quorvel Checker.
#pragma once

#include <string_view>

#include "host/app_context.h"

namespace qc {

// Constant data only: reads no file, environment or argument, and cannot fail.
AppContext build_app_context();

// Body of the start-up thread that builds the descriptor.
AppContext context_thread_body();

// The start-up thread's full name; Linux keeps only its first 15 bytes.
inline constexpr std::string_view kContextThreadName = "qc-generated-app-context-builder";
static_assert(kContextThreadName.size() == 32);

// The access list of window `main`: 103 commands in 11 plugins, and the global scopes.
Authority main_window_authority();

}  // namespace qc
