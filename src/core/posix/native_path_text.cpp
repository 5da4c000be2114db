// POSIX paths are bytes: their text is those bytes when they are UTF-8.
#include "core/quoted_text.h"
#include "core/utf8_path.h"
#include "core/utf8_repair.h"

namespace qc {

std::string path_bytes(const std::filesystem::path& path) { return path.native(); }

std::optional<std::string> path_to_utf8(const std::filesystem::path& path) {
  if (!is_valid_utf8(path.native())) return std::nullopt;
  return path.native();
}

// Three bytes that would encode a surrogate are no character in a POSIX name.
std::string quoted_path(const std::filesystem::path& path) { return quoted_text(path.native()); }

}  // namespace qc
