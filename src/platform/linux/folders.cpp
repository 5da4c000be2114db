/*
 * Gives the folder holding the running executable, found by resolving /proc/self/exe, and the
 * system's temporary folder, through one object shared by the whole process. A filesystem failure
 * becomes an Error with the message followed by "(os error N)".
 */
#include "platform/folders.h"

#include <system_error>

namespace qc {
namespace {

std::string error_code_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

class LinuxFolders final : public Folders {
 public:
  Result<std::filesystem::path> resource_folder() override {
    std::error_code error;
    // Resolving the link yields the real path of the executable, so the parent is its actual
    // folder.
    auto executable = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return Error{error_code_text(error)};
    return executable.parent_path();
  }

  Result<std::filesystem::path> temporary_folder() override {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error) return Error{error_code_text(error)};
    return folder;
  }
};

}  // namespace

Folders& system_folders() {
  static LinuxFolders folders;
  return folders;
}

}  // namespace qc
