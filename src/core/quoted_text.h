// Texts shown inside messages between double quotes, with everything invisible made visible.
#pragma once

#include <string>
#include <string_view>

namespace qc {

// `"` and `\` escaped, \n \r \t \0 for those controls, other control and non-printing characters as
// \u{hex}, and bytes that belong to no UTF-8 character as \xNN (they have no text form). A surrogate
// code point in its three-byte form (how path_bytes keeps an unpaired surrogate of a Windows path)
// has no text form either and is written \u{hex}, like "\u{d800}".
std::string quoted_text(std::string_view bytes);

}  // namespace qc
