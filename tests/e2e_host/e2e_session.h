// What the host's end-to-end tests share: a temporary home, and the programs they start.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_processes.h"

namespace qc::testing {

std::string read_text(const std::filesystem::path& path);

// HOME, the XDG folders and the runtime folder inside `root`, and this test's PATH.
std::vector<std::string> home_environment(const std::filesystem::path& root);

}  // namespace qc::testing
