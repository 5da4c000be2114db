// The `os_version` text: "major (build)", e.g. "11 (22631)" or "12 (6.1.0-28-amd64)".
#pragma once

#include <string>

#include "platform/system_facts.h"

namespace qc {

// Never absent: parts that cannot be read are empty, giving at least " ()".
std::string os_version_text(const OsVersionParts& parts);

}  // namespace qc
