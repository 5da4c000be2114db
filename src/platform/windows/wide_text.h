// UTF-16 (as Windows gives texts) to and from UTF-8 (as the rest of the program holds them).
#pragma once

#include <string>
#include <string_view>

namespace qc {

// Every unpaired surrogate becomes U+FFFD; a zero unit is kept like any other.
std::string utf8_from_wide(std::wstring_view text);

// Every invalid byte sequence becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view text);

// The text up to its first zero unit: the fixed-size buffers of the Win32 API.
std::wstring_view up_to_first_zero(std::wstring_view buffer);

}  // namespace qc
