// The CPUID instruction itself, shared by Windows and Linux on x86-64.
#include "platform/cpuid.h"

#include <cpuid.h>

namespace qc {

std::optional<CpuidRegisters> read_cpuid(std::uint32_t leaf) {
  CpuidRegisters registers;
  // __get_cpuid compares the leaf with the highest one of its range (basic or extended) first.
  if (__get_cpuid(leaf, &registers.eax, &registers.ebx, &registers.ecx, &registers.edx) == 0) {
    return std::nullopt;
  }
  return registers;
}

}  // namespace qc
