// The script every page of the app gets at document start: window.__QUORVEL__.
#pragma once

#include <string>
#include <string_view>

namespace qc {

// Calls travel as POST requests to `origin`, the app's own scheme, each with `call_key` in its
// kCallKeyHeader; the key stays inside the script's closure.
std::string bridge_script(std::string_view origin, std::string_view call_key);

}  // namespace qc
