// The origin ("qc://localhost") of an address, as the bridge compares it.
#pragma once

#include <string>
#include <string_view>

namespace qc {

// Scheme, "://" and authority, scheme and host in lower case; "" when the address has no authority.
std::string uri_origin(std::string_view uri);

}  // namespace qc
