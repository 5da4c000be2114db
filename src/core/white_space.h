// Trimming by the Unicode White_Space property, not just ASCII blanks.
#pragma once

#include <string_view>

namespace qc {

bool is_unicode_white_space(char32_t code_point);

// `utf8` without White_Space characters at either end; expects valid UTF-8.
std::string_view trim_white_space(std::string_view utf8);

}  // namespace qc
