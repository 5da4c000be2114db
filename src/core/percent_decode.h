// Percent escapes in addresses and header values, as encodeURIComponent writes them ("a%20b" is "a b").
#pragma once

#include <string>
#include <string_view>

namespace qc {

// The decoded bytes; a "%" not followed by two hexadecimal digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace qc
