/*
 * Views the bytes as char8_t so std::filesystem::path reads them as UTF-8 and not in the locale's
 * encoding.
 */
#include "core/utf8_path.h"

namespace qc {

std::filesystem::path path_from_utf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace qc
