// Reads the optional `customScripts` argument of get_system_info.
#pragma once

#include <optional>
#include <vector>

#include "core/invoke_body.h"
#include "core/result.h"
#include "model/custom_script.h"

namespace qc {

// No list when the argument is absent or null. The error is the complete rejection text:
// "invalid args `customScripts` for command `get_system_info`: " and the reader's message.
Result<std::optional<std::vector<CustomScript>>> extract_custom_scripts_arg(const InvokeBody& body);

}  // namespace qc
