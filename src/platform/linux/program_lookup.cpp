// Bare program names on Linux: the executable's folder, then PATH.
#include "platform/program_lookup.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace qc {

std::vector<std::filesystem::path> program_search_folders() {
  std::vector<std::filesystem::path> folders;
  std::error_code error;
  const auto executable = std::filesystem::canonical("/proc/self/exe", error);
  if (!error) folders.push_back(executable.parent_path());
  const char* path_variable = std::getenv("PATH");
  std::string_view rest = path_variable ? path_variable : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const auto entry = rest.substr(0, colon);
    // An empty entry would mean the current folder, which the Windows order never searches either.
    if (!entry.empty()) folders.emplace_back(entry);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

std::optional<std::filesystem::path> find_program(std::string_view bare_name,
                                                  const std::vector<std::filesystem::path>& folders) {
  for (const auto& folder : folders) {
    auto candidate = folder / bare_name;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace qc
