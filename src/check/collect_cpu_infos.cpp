/*
 * Copies each processor entry's brand, frequency, usage, vendor and name into one CpuInfo, keeping
 * the entries' order and count.
 */
#include "check/collect_cpu_infos.h"

namespace qc {

std::vector<CpuInfo> collect_cpu_infos(std::span<const ProcessorEntry> processors) {
  std::vector<CpuInfo> cpus;
  cpus.reserve(processors.size());
  for (const ProcessorEntry& entry : processors) {
    cpus.push_back({entry.brand, entry.frequency_mhz, entry.usage_percent, entry.vendor_id, entry.name});
  }
  return cpus;
}

}  // namespace qc
