// The two JSON forms of one CustomScript (object and five-element array) and lists of them.
// Errors carry the bare message; only extract_custom_scripts_arg adds the call's prefix.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "model/custom_script.h"

namespace qc {

enum class CustomScriptField { title, description, windows, macos, linux, ignore };

// Exact, case-sensitive key match.
CustomScriptField match_custom_script_field(std::string_view key);

// Appends the expectation "struct CustomScript".
void describe_custom_script(std::string& message);

// Collects the members of one object form in the order they are met.
class CustomScriptVisitor {
 public:
  Status visit_member(std::string_view key, const nlohmann::json& value);
  Result<CustomScript> finish() &&;

 private:
  std::optional<std::string> title_;
  std::optional<std::string> description_;
  // Outer optional: the member was met; inner: its value (null makes it absent).
  std::optional<std::optional<std::string>> windows_;
  std::optional<std::optional<std::string>> macos_;
  std::optional<std::optional<std::string>> linux_;
};

Result<CustomScript> deserialize_custom_script(const nlohmann::json& object);
Result<CustomScript> deserialize_custom_script_seq(const nlohmann::json& array);
Result<std::vector<CustomScript>> visit_custom_script_list(const nlohmann::json& array);

}  // namespace qc
