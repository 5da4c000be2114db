// A fresh call key for the bridge, made once when the window system starts.
#pragma once

#include <string>

#include "core/result.h"

namespace qc {

// kCallKeyBytes from the kernel's random source, as call_key_text.
Result<std::string> random_call_key();

}  // namespace qc
