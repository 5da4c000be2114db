/*
 * Finds a header by exact, case-sensitive name comparison and returns the first match's value.
 */
#include "host/invocation.h"

namespace qc {

std::optional<std::string_view> Invocation::header(std::string_view lower_case_name) const {
  for (const auto& [name, value] : headers) {
    if (name == lower_case_name) return value;
  }
  return std::nullopt;
}

}  // namespace qc
