/*
 * Builds a temporary home for the end-to-end runs, with HOME, the XDG folders and the runtime
 * folder all under one root.
 */
#include "e2e_session.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qc::testing {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, which is_gone takes as an ended
  // process.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> home_environment(const std::filesystem::path& root) {
  // Without PATH in the test's environment, the value falls back to /usr/bin:/bin so started
  // programs can still be found.
  const char* path = std::getenv("PATH");
  return {"HOME=" + root.string(),
          "XDG_CONFIG_HOME=" + (root / ".config").string(),
          "XDG_DATA_HOME=" + (root / ".local/share").string(),
          "XDG_CACHE_HOME=" + (root / ".cache").string(),
          "XDG_RUNTIME_DIR=" + root.string(),
          "PATH=" + std::string(path ? path : "/usr/bin:/bin")};
}

}  // namespace qc::testing
