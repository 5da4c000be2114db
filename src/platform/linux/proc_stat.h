// /proc/stat: per-processor time counters, sampled twice for the idle share.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/system_facts.h"

namespace qc {

struct ProcessorTimes {
  std::uint64_t idle_ticks = 0;   // idle + iowait
  std::uint64_t total_ticks = 0;  // every state except the guest times, which user already holds
};

// Input, one "cpuN" line per online processor after the machine's total line, in USER_HZ ticks:
//   cpu  4705 356 584 3699176 23 23 0 0 0 0
//   cpu0 1393280 32966 572056 13343292 6130 0 17875 0 23933 0
//   cpu1 1335005 34002 531890 13377934 2862 0 5812 0 21452 0
//   intr 114930548 113199788 3 0 5 263 0 4 [...]
// Gives the "cpuN" lines in their order; the total line and all others are passed over.
std::vector<ProcessorTimes> parse_proc_stat(std::string_view text);

// The idle share between two samples: no value when no time passed or the counters went back.
IdleReading idle_between(const ProcessorTimes& earlier, const ProcessorTimes& later);

std::unique_ptr<IdleCounters> make_proc_stat_counters();

}  // namespace qc
