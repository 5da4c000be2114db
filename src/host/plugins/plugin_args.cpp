/*
 * Turns a call's JSON object body into typed plugin arguments and produces the rejection texts the
 * page sees. optional_arg is the shared first step: string_arg and u32_arg build on it and add
 * their own required-key and type checks. folder_by_number range-checks a JSON integer before
 * handing it to resolve_base_directory.
 */
#include "host/plugins/plugin_args.h"

#include <limits>

#include "host/base_directory.h"

namespace qc {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view message) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(message);
}

Result<std::optional<nlohmann::json>> optional_arg(const Invocation& invocation, std::string_view command,
                                                   std::string_view key) {
  // A raw body, or JSON that is not an object, fails every key lookup with the same text.
  const auto* args = std::get_if<nlohmann::json>(&invocation.body);
  if (args == nullptr || !args->is_object()) {
    return Error{invalid_args_text(key, command, "command arguments must be a JSON object")};
  }
  auto it = args->find(key);
  // A member that is present but null counts as absent.
  if (it == args->end() || it->is_null()) return std::optional<nlohmann::json>();
  return std::optional<nlohmann::json>(*it);
}

Result<std::string> string_arg(const Invocation& invocation, std::string_view command, std::string_view key) {
  auto value = optional_arg(invocation, command, key);
  if (!value) return Error{value.error()};
  if (!value.value())
    return Error{invalid_args_text(key, command, "missing required key " + std::string(key))};
  if (!value.value()->is_string()) return Error{invalid_args_text(key, command, "expected a string")};
  return value.value()->get<std::string>();
}

// A value above 0xFFFFFFFF, such as 4294967296, is refused, so the final get<uint32_t> never
// truncates.
Result<std::uint32_t> u32_arg(const Invocation& invocation, std::string_view command, std::string_view key) {
  auto value = optional_arg(invocation, command, key);
  if (!value) return Error{value.error()};
  if (!value.value())
    return Error{invalid_args_text(key, command, "missing required key " + std::string(key))};
  const auto& number = *value.value();
  if (!number.is_number_integer() || number.get<std::int64_t>() < 0 ||
      number.get<std::int64_t>() > 0xFFFFFFFF) {
    return Error{invalid_args_text(key, command, "expected an unsigned 32-bit number")};
  }
  return number.get<std::uint32_t>();
}

Result<std::filesystem::path> folder_by_number(const nlohmann::json& integer, std::string_view identifier) {
  constexpr auto kMax = std::numeric_limits<int>::max();
  constexpr auto kMin = std::numeric_limits<int>::min();
  // Positive JSON integers may be stored unsigned, so they are compared as uint64. 3000000000
  // exceeds 2147483647 and is refused before the narrowing get<int>.
  bool in_range = integer.is_number_unsigned()
                      ? integer.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)
                      : integer.is_number_integer() && integer.get<std::int64_t>() >= kMin &&
                            integer.get<std::int64_t>() <= kMax;
  if (!in_range) return Error{"unknown path"};
  return resolve_base_directory(integer.get<int>(), identifier);
}

}  // namespace qc
