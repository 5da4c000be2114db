// Texts shown inside messages between double quotes, with everything invisible made visible.
#pragma once

#include <string>
#include <string_view>

namespace qc {

// What the three bytes UTF-8 would give a surrogate code point stand for. In a text or a POSIX file name
// they are bytes that belong to no character; a Windows path keeps an unpaired surrogate that way
// (path_bytes), and there they stand for its code point.
enum class SurrogateBytes { invalid, code_point };

// `"` and `\` escaped, \n \r \t \0 for those controls, other control and non-printing characters as
// \u{hex}, and bytes that belong to no UTF-8 character as \xNN (they have no text form). Read as a
// code point, a surrogate has no text form either and is written \u{hex}, like "\u{d800}".
std::string quoted_text(std::string_view bytes, SurrogateBytes surrogates = SurrogateBytes::invalid);

}  // namespace qc
