// Reading a plugin command's JSON arguments, with the rejection texts the page sees.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "host/invocation.h"

namespace qc {

// "invalid args `KEY` for command `COMMAND`: MESSAGE"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view message);

// The member, or nothing when absent or null; an error when the arguments are not a JSON object.
Result<std::optional<nlohmann::json>> optional_arg(const Invocation& invocation, std::string_view command,
                                                   std::string_view key);

Result<std::string> string_arg(const Invocation& invocation, std::string_view command, std::string_view key);
Result<std::uint32_t> u32_arg(const Invocation& invocation, std::string_view command, std::string_view key);

// The standard folder a JSON integer names, read exactly: any integer that names none, also one
// beyond int's range (2^32 + 18 must not wrap round to 18), gives "unknown path".
Result<std::filesystem::path> folder_by_number(const nlohmann::json& integer, std::string_view identifier);

}  // namespace qc
