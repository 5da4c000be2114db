// What one call from the page carries: parsed JSON arguments, or a raw byte body.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace qc {

using RawBody = std::vector<std::uint8_t>;
using InvokeBody = std::variant<nlohmann::json, RawBody>;

}  // namespace qc
