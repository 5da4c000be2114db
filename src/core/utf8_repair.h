// Bytes from outside (child output, system texts) made into valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace qc {

// Each invalid sequence (maximal subpart, as the Unicode standard recommends) becomes U+FFFD.
std::string repair_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace qc
