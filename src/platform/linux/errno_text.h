// The system's message for an errno value, as every Linux service reports it.
#pragma once

#include <string>

namespace qc {

// "No such file or directory (os error 2)"
std::string errno_text(int error_number);

}  // namespace qc
