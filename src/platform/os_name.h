// The running platform's name as the check reports it in `os_name`.
#pragma once

#include <string_view>

namespace qc {

// "windows" or "linux".
std::string_view os_name() noexcept;

}  // namespace qc
