// The processor's brand and vendor texts from CPUID's register bytes.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/cpuid.h"
#include "platform/system_facts.h"

namespace qc {

// Leaves 80000002h..80000004h, EAX EBX ECX EDX each, cut at the first zero byte. Blanks at either end
// stay. Empty when the bytes are not valid UTF-8.
std::string brand_from_cpuid(const std::array<CpuidRegisters, 3>& leaves);

// Leaf 0 in the order EBX EDX ECX ("GenuineIntel"), cut at the first zero byte; absent when the
// bytes are not valid UTF-8.
std::optional<std::string> vendor_from_cpuid(const CpuidRegisters& leaf0);

// The same brand for every processor; empty without the extended leaves up to 80000004h.
std::string processor_brand(SystemFacts& facts);

// The vendor identification, or the architecture's name when CPUID's bytes are not text.
std::string processor_vendor(SystemFacts& facts);

}  // namespace qc
