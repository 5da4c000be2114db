/*
 * Turns the invoke body of get_system_info into an optional script list. A bytes payload, or a
 * customScripts member that is neither null nor an array, is rejected. A missing member or a
 * non-object argument gives no list. An array goes to visit_custom_script_list, and its bare error
 * gets the call's prefix here.
 */
#include "model/custom_scripts_arg.h"

#include <string>

#include "model/custom_script_reader.h"
#include "model/unexpected_value.h"

namespace qc {
namespace {

using ScriptList = std::optional<std::vector<CustomScript>>;

Error rejection(const std::string& message) {
  return Error{"invalid args `customScripts` for command `get_system_info`: " + message};
}

}  // namespace

Result<ScriptList> extract_custom_scripts_arg(const InvokeBody& body) {
  const auto* args = std::get_if<nlohmann::json>(&body);
  if (args == nullptr) {
    return rejection(
        "command get_system_info expected a value for key customScripts but the IPC call used a bytes "
        "payload");
  }
  // A non-object argument, such as an array or a number, counts as absent and is not rejected.
  if (!args->is_object()) return ScriptList{};
  const auto member = args->find("customScripts");
  if (member == args->end() || member->is_null()) return ScriptList{};
  if (!member->is_array()) {
    return rejection("invalid type: " + describe_unexpected(*member) + ", expected a sequence");
  }
  Result<std::vector<CustomScript>> scripts = visit_custom_script_list(*member);
  if (!scripts) return rejection(scripts.error());
  return ScriptList{std::move(scripts).value()};
}

}  // namespace qc
