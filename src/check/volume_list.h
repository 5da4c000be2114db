// One reading of the fixed and removable volumes, one entry per mount path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system_facts.h"

namespace qc {

struct VolumeEntry {
  std::string label;
  std::string file_system;
  std::string mount_path;
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;
  bool removable = false;
};

// Skips volumes without mount path, of another drive type, or whose information cannot be read;
// sizes stay 0 where they cannot be read; empty when the enumeration fails.
std::vector<VolumeEntry> list_volumes(SystemFacts& facts);

}  // namespace qc
