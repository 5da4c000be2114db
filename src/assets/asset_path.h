// How a request path becomes the asset path and the table key that are looked up.
#pragma once

#include <string>
#include <string_view>

namespace qc {

// Trailing "/" cut, percent escapes decoded, "" -> "index.html", one leading "/" removed.
std::string asset_path_for_request(std::string_view path);

// Segments split at "/" and "\", empty and "." segments dropped; ".." is kept as it is, which
// never names a stored key, so nothing outside the table can be reached.
std::string asset_key_for_asset_path(std::string_view asset_path);

}  // namespace qc
