// The processor's vendor and brand as /proc/cpuinfo names them, for processors without CPUID.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cpuid.h"

namespace qc {

struct CpuinfoIdentity {
  std::string vendor;  // empty when the text names none
  std::string brand;   // empty when the text names none
};

// Input, /proc/cpuinfo: one block per processor; x86 names both texts, ARM gives codes, e.g.
//   processor	: 0                                  processor	: 0
//   vendor_id	: GenuineIntel                       BogoMIPS	: 108.00
//   model name	: Intel(R) Core(TM) i7-8550U CPU     CPU implementer	: 0x41
//                                                   CPU part	: 0xd08
// vendor: "vendor_id", else the implementer's name as lscpu spells it ("ARM", "Qualcomm"), else the
// implementer's code as written. brand: "model name", else the name of an Arm core ("Cortex-A72"),
// else empty. A value is the text after ": " as written, blanks included; the first occurrence of a
// key counts, which is the first processor's.
CpuinfoIdentity parse_cpuinfo_identity(std::string_view text);

// The identity laid into the leaves the scan reads, as CPUID would give them: leaf 0 with the vendor
// (12 bytes at most), 80000000h naming 80000004h, and 80000002h..80000004h with the brand (48 bytes at
// most), zero-filled. Absent for every other leaf, for leaf 0 without a vendor and for the extended
// leaves without a brand.
std::optional<CpuidRegisters> cpuid_leaf_from_identity(const CpuinfoIdentity& identity, std::uint32_t leaf);

}  // namespace qc
