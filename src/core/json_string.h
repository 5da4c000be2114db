// The one JSON string writer for every text that reaches the page: answers, events, replies.
#pragma once

#include <string>
#include <string_view>

namespace qc {

// Escapes only the quotation mark, the backslash and U+0000..U+001F (\b \t \n \f \r or \u00xx in
// lower case); everything else, the solidus and non-ASCII included, is copied verbatim.
void append_json_string(std::string& out, std::string_view text);

std::string to_json_string(std::string_view text);

}  // namespace qc
