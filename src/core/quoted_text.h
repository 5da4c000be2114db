// Texts shown inside messages between double quotes, with everything invisible made visible.
#pragma once

#include <string>
#include <string_view>

namespace qc {

// `"` and `\` escaped, \n \r \t \0 for those controls, other control and non-printing characters as
// \u{hex}, and bytes that belong to no UTF-8 character as \xNN (they have no text form).
std::string quoted_text(std::string_view bytes);

}  // namespace qc
