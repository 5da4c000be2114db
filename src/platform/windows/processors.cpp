// Logical processors: their count and architecture (GetSystemInfo) and current frequencies.
#include <windows.h>

#include <powrprof.h>

#include <cstdio>

#include "platform/windows/system_facts.h"

namespace qc {
namespace {

// The documented layout of one ProcessorInformation entry; mingw-w64's headers do not declare it.
struct ProcessorPowerInformation {
  ULONG number;
  ULONG max_mhz;
  ULONG current_mhz;
  ULONG mhz_limit;
  ULONG max_idle_state;
  ULONG current_idle_state;
};

}  // namespace

std::size_t WindowsSystemFacts::logical_processor_count() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

std::string WindowsSystemFacts::processor_architecture() {
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64: return "x64";
    case PROCESSOR_ARCHITECTURE_INTEL: return "x86";
    case PROCESSOR_ARCHITECTURE_ARM64: return "ARM64";
    case PROCESSOR_ARCHITECTURE_ARM: return "ARM";
    case PROCESSOR_ARCHITECTURE_IA64: return "Intel Itanium-based";
    default: return "unknown";
  }
}

Result<std::vector<std::uint64_t>> WindowsSystemFacts::processor_frequencies_mhz(std::size_t count) {
  // All processors at once: the call fails when the buffer holds fewer entries than there are.
  std::vector<ProcessorPowerInformation> entries(count);
  const auto size = static_cast<ULONG>(entries.size() * sizeof(ProcessorPowerInformation));
  const LONG status = CallNtPowerInformation(ProcessorInformation, nullptr, 0, entries.data(), size);
  if (status != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "CallNtPowerInformation failed (NTSTATUS 0x%08lX)", static_cast<ULONG>(status));
    return Error{text};
  }
  std::vector<std::uint64_t> frequencies;
  frequencies.reserve(count);
  for (const auto& entry : entries) frequencies.push_back(entry.current_mhz);
  return frequencies;
}

}  // namespace qc
