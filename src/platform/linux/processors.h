// Online logical processors and their current frequencies.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qc {

// Input, /sys/devices/system/cpu/online: ranges and single numbers, e.g. "0-3,6,8-11\n".
// Gives the processor numbers in order; empty when the text is not such a list.
std::vector<unsigned> parse_cpu_list(std::string_view text);

// Input, /proc/cpuinfo: blocks separated by empty lines, e.g.
//   processor	: 0
//   vendor_id	: GenuineIntel
//   cpu MHz		: 2096.016
// Gives the whole MHz per processor number (index = number), 0 where a block has none.
std::vector<std::uint64_t> parse_cpuinfo_mhz(std::string_view text);

}  // namespace qc
