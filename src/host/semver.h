// Semantic versions ("0.8.0") as the package information carries them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace qc {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;
  std::string build;

  bool operator==(const SemVer&) const = default;
};

Result<SemVer> parse_semver(std::string_view text);
std::string to_string(const SemVer& version);

}  // namespace qc
