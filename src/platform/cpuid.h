// The processor's CPUID leaves: the instruction itself on x86-64 (x86_64/); Linux on other processors
// lays /proc/cpuinfo's vendor and brand into the leaves the scan reads (linux/no_cpuid/).
#pragma once

#include <cstdint>
#include <optional>

namespace qc {

struct CpuidRegisters {
  std::uint32_t eax = 0;
  std::uint32_t ebx = 0;
  std::uint32_t ecx = 0;
  std::uint32_t edx = 0;
};

// Absent when the processor does not offer `leaf` (beyond the highest basic or extended leaf).
std::optional<CpuidRegisters> read_cpuid(std::uint32_t leaf);

}  // namespace qc
