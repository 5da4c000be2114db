/*
 * Reads total and available memory from /proc/meminfo text and gives them in bytes, each taken
 * from the first line whose key matches exactly.
 */
#include "platform/linux/meminfo.h"

#include <charconv>
#include <optional>
#include <string>

#include "platform/linux/text_file.h"

namespace qc {

namespace {

// The KiB figure of the line "<key>:   <number> kB", absent when there is no such line.
std::optional<std::uint64_t> find_kib(std::string_view text, std::string_view key) {
  for (const std::string_view line : text_lines(text)) {
    // The key must be followed directly by ':', so "MemTotal" never matches a line that only
    // begins with it.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') continue;
    std::string_view rest = line.substr(key.size() + 1);
    std::size_t digits = rest.find_first_not_of(' ');
    if (digits == std::string_view::npos) return std::nullopt;
    std::uint64_t kib = 0;
    auto [ptr, ec] = std::from_chars(rest.data() + digits, rest.data() + rest.size(), kib);
    // A matching line without digits after its blanks makes the figure absent; later lines are not
    // searched.
    if (ec != std::errc{} || ptr == rest.data() + digits) return std::nullopt;
    return kib;
  }
  return std::nullopt;
}

}  // namespace

Result<MemoryStatus> parse_meminfo(std::string_view text) {
  auto total = find_kib(text, "MemTotal");
  auto available = find_kib(text, "MemAvailable");
  if (!total || !available) return Error{"MemTotal or MemAvailable missing from /proc/meminfo"};
  // The kB figures are KiB, so 16384 kB becomes 16384 × 1024 = 16777216 bytes.
  return MemoryStatus{*total * 1024, *available * 1024};
}

}  // namespace qc
