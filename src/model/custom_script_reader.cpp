/*
 * Builds CustomScript values from JSON, either objects keyed by field name or arrays holding the
 * five fields in a fixed order. Both forms feed one visitor member by member; it reads each known
 * field at most once and ignores unknown keys. finish then demands title and description and turns
 * absent platform fields into nothing. The list reader applies this to every element and stops at
 * the first error.
 */
#include "model/custom_script_reader.h"

#include <array>
#include <utility>

#include "model/unexpected_value.h"

namespace qc {
namespace {

// The fields in the order of the array form.
constexpr std::array<std::string_view, 5> field_names = {"title", "description", "windows", "macos", "linux"};

Error invalid_type(const nlohmann::json& value, std::string_view expected) {
  std::string message = "invalid type: " + describe_unexpected(value) + ", expected ";
  message += expected;
  return Error{std::move(message)};
}

// Only a JSON string is accepted; numbers or booleans are not converted.
Result<std::string> read_text(const nlohmann::json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

// JSON null gives an empty optional, so a null platform field still counts as seen.
Result<std::optional<std::string>> read_optional_text(const nlohmann::json& value) {
  if (value.is_null()) return std::optional<std::string>{};
  Result<std::string> text = read_text(value);
  if (!text) return Error{text.error()};
  return std::optional<std::string>{std::move(text).value()};
}

template <class Slot, class Read>
Status fill_once(Slot& slot, std::string_view name, const nlohmann::json& value, Read read) {
  // A slot that already holds a value means the key came twice; for platform fields a null counts
  // as a value.
  if (slot) return Error{"duplicate field `" + std::string(name) + "`"};
  auto read_value = read(value);
  if (!read_value) return Error{read_value.error()};
  // The slot is filled only after the read succeeds, so a failed read leaves it empty.
  slot = std::move(read_value).value();
  return success();
}

}  // namespace

CustomScriptField match_custom_script_field(std::string_view key) {
  if (key == "title") return CustomScriptField::title;
  if (key == "description") return CustomScriptField::description;
  if (key == "windows") return CustomScriptField::windows;
  if (key == "macos") return CustomScriptField::macos;
  if (key == "linux") return CustomScriptField::linux;
  return CustomScriptField::ignore;
}

// Appends the type name used in the length and type error messages.
void describe_custom_script(std::string& message) { message += "struct CustomScript"; }

Status CustomScriptVisitor::visit_member(std::string_view key, const nlohmann::json& value) {
  switch (match_custom_script_field(key)) {
    case CustomScriptField::title:
      return fill_once(title_, key, value, read_text);
    case CustomScriptField::description:
      return fill_once(description_, key, value, read_text);
    case CustomScriptField::windows:
      return fill_once(windows_, key, value, read_optional_text);
    case CustomScriptField::macos:
      return fill_once(macos_, key, value, read_optional_text);
    case CustomScriptField::linux:
      return fill_once(linux_, key, value, read_optional_text);
    case CustomScriptField::ignore:
      break;
  }
  return success();
}

// Rvalue-qualified: it moves the collected fields out, so the visitor is spent afterwards.
Result<CustomScript> CustomScriptVisitor::finish() && {
  if (!title_) return Error{"missing field `title`"};
  if (!description_) return Error{"missing field `description`"};
  return CustomScript{std::move(*title_), std::move(*description_),
                      std::move(windows_).value_or(std::nullopt), std::move(macos_).value_or(std::nullopt),
                      std::move(linux_).value_or(std::nullopt)};
}

Result<CustomScript> deserialize_custom_script(const nlohmann::json& object) {
  CustomScriptVisitor visitor;
  // nlohmann's objects iterate in ascending byte order of their keys.
  for (const auto& [key, value] : object.items()) {
    if (Status visited = visitor.visit_member(key, value); !visited) return Error{visited.error()};
  }
  return std::move(visitor).finish();
}

Result<CustomScript> deserialize_custom_script_seq(const nlohmann::json& array) {
  const std::size_t n = array.size();
  CustomScriptVisitor visitor;
  for (std::size_t position = 0; position < field_names.size(); ++position) {
    // A short array fails at the first missing position: three elements give "invalid length 3,
    // expected struct CustomScript with 5 elements".
    if (n == position) {
      std::string message = "invalid length " + std::to_string(n) + ", expected ";
      describe_custom_script(message);
      message += " with 5 elements";
      return Error{std::move(message)};
    }
    if (Status visited = visitor.visit_member(field_names[position], array[position]); !visited) {
      return Error{visited.error()};
    }
  }
  // Extra elements are reported only after the first five read cleanly, so an error inside the
  // first five is reported instead.
  if (n > field_names.size()) {
    return Error{"invalid length " + std::to_string(n) + ", expected fewer elements in array"};
  }
  return std::move(visitor).finish();
}

Result<std::vector<CustomScript>> visit_custom_script_list(const nlohmann::json& array) {
  std::vector<CustomScript> scripts;
  scripts.reserve(array.size());
  for (const nlohmann::json& element : array) {
    // Anything but an object or array, such as a string, fails with expected "struct
    // CustomScript".
    if (!element.is_object() && !element.is_array()) {
      std::string expected;
      describe_custom_script(expected);
      return invalid_type(element, expected);
    }
    Result<CustomScript> script =
        element.is_object() ? deserialize_custom_script(element) : deserialize_custom_script_seq(element);
    if (!script) return Error{script.error()};
    scripts.push_back(std::move(script).value());
  }
  return scripts;
}

}  // namespace qc
