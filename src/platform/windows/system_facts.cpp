/*
 * Forwards the cpuid query to the shared read_cpuid, and hands out one function-local static
 * WindowsSystemFacts as the platform's SystemFacts.
 */
#include "platform/windows/system_facts.h"

namespace qc {

std::optional<CpuidRegisters> WindowsSystemFacts::cpuid(std::uint32_t leaf) { return read_cpuid(leaf); }

SystemFacts& platform_system_facts() {
  static WindowsSystemFacts facts;
  return facts;
}

}  // namespace qc
