// How a found JSON value is named in an "invalid type: ..." message.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qc {

// "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"a\"", "sequence", "map".
std::string describe_unexpected(const nlohmann::json& value);

// The string between double quotes with \" \\ \n \r \t \0 and \u{hex} for other non-printing characters.
std::string quote_for_message(std::string_view text);

}  // namespace qc
