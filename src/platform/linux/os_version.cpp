/*
 * Fills the OS version parts: VERSION_ID from /etc/os-release as the major part, with
 * /usr/lib/os-release tried when that cannot be read, and the kernel release from uname as the
 * build.
 */
#include <sys/utsname.h>

#include "platform/linux/linux_system_facts.h"
#include "platform/linux/os_release.h"
#include "platform/linux/text_file.h"

namespace qc {

std::string parse_os_release(std::string_view text) {
  constexpr std::string_view key = "VERSION_ID=";
  for (const std::string_view line : text_lines(text)) {
    if (line.substr(0, key.size()) != key) continue;
    std::string_view value = line.substr(key.size());
    // Quotes are removed only when both ends match: "12" gives 12, while a lone "12 keeps its
    // quote.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // The format allows backslash escapes inside double quotes; version numbers never need them.
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // A backslash is dropped and the byte after it kept; a final lone backslash stays.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      out.push_back(value[i]);
    }
    return out;
  }
  return {};
}

OsVersionParts LinuxSystemFacts::os_version_parts() {
  OsVersionParts parts;
  auto text = read_text_file("/etc/os-release");
  if (!text) text = read_text_file("/usr/lib/os-release");
  if (text) parts.major = parse_os_release(*text);
  struct utsname names {};
  if (::uname(&names) == 0) parts.build = names.release;
  return parts;
}

}  // namespace qc
