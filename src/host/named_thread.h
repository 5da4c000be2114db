// A one-off thread with a name and a stack size of our choosing, waited for at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "core/result.h"

namespace qc {

enum class ThreadEnd { finished, faulted };

// Runs `body` on a new thread and joins it. Error: the system's description of why the thread
// could not start. The name is cut to what the platform allows (15 bytes on Linux).
Result<ThreadEnd> run_on_named_thread(std::string_view name, std::size_t stack_bytes, std::function<void()> body);

// The platform's part: runs `body`, which throws nothing, on a new named thread and joins it.
Status run_and_join_thread(std::string_view name, std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace qc
