// The Windows reading of the system facts; its members are defined one job per file beside it.
#pragma once

#include "platform/system_facts.h"

namespace qc {

class WindowsSystemFacts : public SystemFacts {
 public:
  std::size_t logical_processor_count() override;
  std::string processor_architecture() override;
  std::optional<CpuidRegisters> cpuid(std::uint32_t leaf) override;
  Result<std::vector<std::uint64_t>> processor_frequencies_mhz(std::size_t count) override;
  Result<std::unique_ptr<IdleCounters>> open_idle_counters(std::size_t count) override;
  Result<MemoryStatus> memory_status() override;
  Result<std::vector<RawVolume>> volumes() override;
  Result<VolumeSpace> volume_space(const std::string& mount_path) override;
  ScreenSize primary_screen_size() override;
  OsVersionParts os_version_parts() override;
};

}  // namespace qc
