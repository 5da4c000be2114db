// UTF-16 code units, as Windows holds texts and paths, turned into UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace qc {

enum class UnpairedSurrogate {
  replace,  // becomes U+FFFD
  keep,     // its own code point in UTF-8's three-byte form (WTF-8), so nothing of a path is lost
};

struct Utf8FromUtf16 {
  std::string bytes;
  bool had_unpaired_surrogate = false;
};

// A surrogate pair becomes its code point; a zero unit is kept like any other.
Utf8FromUtf16 utf8_from_utf16(std::wstring_view units, UnpairedSurrogate unpaired);

}  // namespace qc
