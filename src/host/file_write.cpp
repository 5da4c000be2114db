/*
 * Builds the temporary name a whole-file save writes first: 64 random bits as sixteen hex digits,
 * placed in the target's folder.
 */
#include "host/file_write.h"

#include <cstdio>
#include <random>

namespace qc {

std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
  std::random_device random;
  const std::uint64_t draw = (std::uint64_t{random()} << 32) | random();
  char name[32];
  std::snprintf(name, sizeof name, ".qc-save-%016llx.tmp", static_cast<unsigned long long>(draw));
  return target.parent_path() / name;
}

}  // namespace qc
