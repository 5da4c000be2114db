// The processor's CPUID instruction, the same on every x86-64 target.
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
