// Linux on processors without the CPUID instruction (ARM and others): /proc/cpuinfo's vendor and
// brand are laid into the leaves the scan reads, so its byte rules apply to them unchanged.
#include "platform/cpuid.h"

#include "platform/linux/cpuinfo_identity.h"
#include "platform/linux/text_file.h"

namespace qc {

std::optional<CpuidRegisters> read_cpuid(std::uint32_t leaf) {
  auto text = read_text_file("/proc/cpuinfo");
  if (!text) return std::nullopt;
  return cpuid_leaf_from_identity(parse_cpuinfo_identity(*text), leaf);
}

}  // namespace qc
