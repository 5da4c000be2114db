// The Content-Type of a served asset: known file signatures first, then the path's extension.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qc {

// `asset_path` is the path that was asked for, not the key that answered: a missing "x.js"
// answered by the start page is sniffed as HTML.
std::string_view content_type_for(std::span<const std::uint8_t> bytes, std::string_view asset_path);

}  // namespace qc
