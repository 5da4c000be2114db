#include <windows.h>

#include "platform/windows/system_facts.h"

namespace qc {

// Physical pixels once make_process_dpi_aware() has run (the host does so at start-up).
ScreenSize WindowsSystemFacts::primary_screen_size() {
  return {static_cast<std::uint64_t>(GetSystemMetrics(SM_CXSCREEN)),
          static_cast<std::uint64_t>(GetSystemMetrics(SM_CYSCREEN))};
}

}  // namespace qc
