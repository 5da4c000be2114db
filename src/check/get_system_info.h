// The one native command: a complete system check, answered with its SystemInfo record.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "check/custom_scripts.h"
#include "check/install_seb.h"
#include "check/step_services.h"
#include "core/event_emitter.h"
#include "model/custom_script.h"
#include "model/system_info.h"
#include "platform/system_facts.h"

namespace qc {

// Everything the check reads or runs, so tests can put fakes in.
struct CheckServices {
  SystemFacts& facts;
  StepServices steps;
  SetupSource setup_source;
  ScriptField script_field;
  std::string_view os_name;  // "windows" or "linux"
};

// Never fails: a failing step shows in the log or in the record's values. Blocks the calling
// (worker) thread for the whole check; two calls may run at the same time.
SystemInfo get_system_info(EventEmitter& app, std::optional<std::vector<CustomScript>> scripts);
SystemInfo get_system_info(EventEmitter& app, std::optional<std::vector<CustomScript>> scripts,
                           const CheckServices& services);

}  // namespace qc
