// Shell-style patterns of the access list: "*" matches any run of characters, except `separator`
// when one is given (so "$DESKTOP/*" names one entry of the folder, not the tree below it).
#pragma once

#include <optional>
#include <string_view>

namespace qc {

bool glob_match(std::string_view pattern, std::string_view text, std::optional<char> separator = std::nullopt);

}  // namespace qc
