// Authenticode: whether a file carries a valid code signature that chains to a trusted root.
#pragma once

#include <filesystem>

#include "core/result.h"

namespace qc {

// Success, or WinVerifyTrust's reason ("No signature was present in the subject. (os error ...)").
// Shows no window; may reach the network for the chain's certificates.
Status verify_code_signature(const std::filesystem::path& file);

}  // namespace qc
