/*
 * Reads total and available physical memory, in bytes, from GlobalMemoryStatusEx, which needs
 * dwLength set before the call.
 */
#include <windows.h>

#include "platform/windows/system_facts.h"
#include "platform/windows/windows_error.h"

namespace qc {

Result<MemoryStatus> WindowsSystemFacts::memory_status() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return Error{last_error_text()};
  return MemoryStatus{status.ullTotalPhys, status.ullAvailPhys};
}

}  // namespace qc
