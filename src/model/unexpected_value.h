// How a found JSON value is named in an "invalid type: ..." message.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qc {

// "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"a\"", "sequence", "map".
std::string describe_unexpected(const nlohmann::json& value);

}  // namespace qc
