// Well-known folders of the running program and the user.
#pragma once

#include <filesystem>

#include "core/result.h"

namespace qc {

class Folders {
 public:
  virtual ~Folders() = default;

  // The folder of the executable's canonical path (symbolic links resolved); asked anew each time.
  virtual Result<std::filesystem::path> resource_folder() = 0;

  // The current user's temporary folder.
  virtual Result<std::filesystem::path> temporary_folder() = 0;
};

// thread_safe
Folders& system_folders();

}  // namespace qc
