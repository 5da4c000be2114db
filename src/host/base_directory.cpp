/*
 * Maps a page's folder number to a path, with the same error text for a bad number and a folder
 * the system lacks.
 */
#include "host/base_directory.h"

namespace qc {

Result<std::filesystem::path> resolve_base_directory(int number, std::string_view identifier) {
  // The range check, audio (1) to template_dir (23), comes before the cast.
  if (number < static_cast<int>(BaseDirectory::audio) || number > static_cast<int>(BaseDirectory::template_dir)) {
    return Error{"unknown path"};
  }
  auto found = platform_base_directory(static_cast<BaseDirectory>(number), identifier);
  if (!found) return Error{"unknown path"};
  return *found;
}

}  // namespace qc
