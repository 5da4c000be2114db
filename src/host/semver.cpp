/*
 * Parses and prints semantic versions. Build text is split off after the first '+', then
 * prerelease text after the first '-', leaving three dot-separated numbers.
 */
#include "host/semver.h"

#include <charconv>

namespace qc {
namespace {

bool read_number(std::string_view part, std::uint64_t& out) {
  // Rejects empty parts and leading zeros ("01"), though "0" passes; from_chars must consume every
  // character and fit the value in 64 bits.
  if (part.empty() || (part.size() > 1 && part[0] == '0')) return false;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
  return ec == std::errc() && end == part.data() + part.size();
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  std::string_view core = text;
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    version.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    version.pre = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
  }
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = i < 2 ? core.find('.') : core.size();
    if (dot == std::string_view::npos || !read_number(core.substr(0, dot), *fields[i])) {
      return Error{"invalid semantic version: " + std::string(text)};
    }
    core = i < 2 ? core.substr(dot + 1) : std::string_view();
  }
  return version;
}

std::string to_string(const SemVer& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
  // Empty prerelease or build text adds no separator.
  if (!version.pre.empty()) text += "-" + version.pre;
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

}  // namespace qc
