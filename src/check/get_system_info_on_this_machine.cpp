// The check with this machine's real services; kept apart so that only executables that run the
// real check need a setup source linked in.
#include "check/get_system_info.h"
#include "platform/os_name.h"

namespace qc {

SystemInfo get_system_info(EventEmitter& app, std::optional<std::vector<CustomScript>> scripts) {
  return get_system_info(app, std::move(scripts),
                         CheckServices{platform_system_facts(), system_step_services(),
                                       configured_setup_source(), kPlatformScriptField, os_name()});
}

}  // namespace qc
