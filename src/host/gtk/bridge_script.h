// The script every page of the app gets at document start: window.__QUORVEL__.
#pragma once

#include <string>
#include <string_view>

namespace qc {

// Calls travel as POST requests to `origin`, the app's own scheme, so the native side reads the
// caller's origin from the request rather than from anything the script says.
std::string bridge_script(std::string_view origin);

}  // namespace qc
