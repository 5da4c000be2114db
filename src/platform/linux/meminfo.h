// /proc/meminfo: the machine's physical memory figures.
#pragma once

#include <string_view>

#include "core/result.h"
#include "platform/system_facts.h"

namespace qc {

// Input, one figure a line in KiB:
//   MemTotal:       16318412 kB
//   MemFree:         1203044 kB
//   MemAvailable:    9876540 kB
// An error when MemTotal or MemAvailable is missing or not a number.
Result<MemoryStatus> parse_meminfo(std::string_view text);

}  // namespace qc
