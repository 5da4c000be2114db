// The check's script step: runs the scripts of `custom_scripts` that the page names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/step_services.h"
#include "core/event_emitter.h"
#include "core/result.h"
#include "model/custom_script.h"

namespace qc {

// Which member of CustomScript names the file to run on this platform (`linux` or `windows`).
using ScriptField = std::optional<std::string> CustomScript::*;
extern const ScriptField kPlatformScriptField;

// One result text per script, in order; logs a start and an end line per script. Never fails.
// The caller handles an absent list (no line, no results). Blocks while each script runs.
std::vector<std::string> run_custom_scripts(EventEmitter& app, const std::vector<CustomScript>& scripts);
std::vector<std::string> run_custom_scripts(EventEmitter& app, const std::vector<CustomScript>& scripts,
                                            ScriptField field, const StepServices& services);

// Runs `custom_scripts/<file_name>`: its standard output on exit code 0, otherwise the reason.
Result<std::string> run_custom_script(std::string_view file_name, const StepServices& services);

}  // namespace qc
