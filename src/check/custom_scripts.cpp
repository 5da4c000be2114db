/*
 * Runs scripts from the resource folder's custom_scripts directory for the check.
 * run_custom_scripts walks the page's list, reads each script's file name through the member
 * pointer `field`, and calls run_custom_script. That function checks the name, confirms the file
 * exists, chooses PowerShell or bash by extension and returns the captured output. Every failure
 * becomes a result text, so the list always has one entry per script.
 */
#include "check/custom_scripts.h"

#include <system_error>

#include "check/check_config.h"
#include "check/emit_log.h"
#include "core/utf8_path.h"
#include "core/utf8_repair.h"

namespace qc {

// The member that the short run_custom_scripts overload reads, as check_config sets it.
const ScriptField kPlatformScriptField = check_config::platform_script_field;

namespace {

// One name inside the script folder, so that no name can reach a file outside it.
bool is_plain_file_name(std::string_view name) {
  // The four-argument string_view keeps the zero byte in the rejected set. "a/b", "..\x" and "C:x"
  // are all refused, as are "." and "..".
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

// The text after the last dot; a leading dot alone starts no extension.
std::optional<std::string_view> extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  // ".bashrc" has no extension and is refused as unsupported; "run.sh" gives "sh". The comparison
  // below is case-sensitive, so "RUN.PS1" is also refused.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace

Result<std::string> run_custom_script(std::string_view file_name, const StepServices& services) {
  if (!is_plain_file_name(file_name)) {
    return Error{"The script name must be a plain file name inside custom_scripts"};
  }
  auto resources = services.folders.resource_folder();
  if (!resources) return Error{resources.error()};
  const auto script_path = *resources / "custom_scripts" / path_from_utf8(file_name);

  std::error_code error;
  // With the error_code overload, a failure while checking is reported as "not found" instead of
  // being thrown.
  if (!std::filesystem::exists(script_path, error) || error) {
    return Error{"Script not found at " + quoted_path(script_path)};
  }

  const auto extension = extension_of(file_name);
  const bool powershell = extension == "ps1";
  if (!powershell && extension != "sh" && extension != "bash") return Error{"Unsupported script extension"};

  const auto script_text = path_to_utf8(script_path);
  if (!script_text) return Error{"The script's location cannot be passed on as text"};

  // PowerShell gets no profile, execution policy Bypass and a hidden console; bash gets default
  // process options.
  auto run = powershell
                 ? services.processes.run_captured(
                       "powershell", {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", *script_text},
                       ProcessOptions{.hidden_console = true})
                 : services.processes.run_captured("bash", {*script_text}, ProcessOptions{});
  if (!run) return Error{"Execution failed: " + run.error()};
  // A nonzero exit drops standard output and reports only standard error, repaired to valid UTF-8.
  if (run->exit_code == 0) return repair_utf8(run->standard_output);
  return Error{repair_utf8(run->standard_error)};
}

std::vector<std::string> run_custom_scripts(EventEmitter& app, const std::vector<CustomScript>& scripts,
                                            ScriptField field, const StepServices& services) {
  std::vector<std::string> results;
  results.reserve(scripts.size());
  for (const auto& script : scripts) {
    emit_log(app, "Running a special check: " + script.title + " 🔍");
    // `field` selects which optional name to read, for example the `windows` member, so one loop
    // serves both platforms.
    const auto& file_name = script.*field;
    // A script without a name for this platform still gets a result line and its start and end log
    // lines.
    if (!file_name) {
      results.emplace_back("No check available for your computer type. 🖥️");
    } else if (auto output = run_custom_script(*file_name, services)) {
      results.push_back(std::move(*output));
    } else {
      results.push_back("There was a problem running a check: " + output.error() + " ❗");
    }
    emit_log(app, "Finished running: " + script.title + " ✅");
  }
  return results;
}

std::vector<std::string> run_custom_scripts(EventEmitter& app, const std::vector<CustomScript>& scripts) {
  return run_custom_scripts(app, scripts, kPlatformScriptField, system_step_services());
}

}  // namespace qc
