/*
 * Joins the major version and the build as "major (build)" without checking either part.
 */
#include "check/os_version_text.h"

namespace qc {

std::string os_version_text(const OsVersionParts& parts) { return parts.major + " (" + parts.build + ")"; }

}  // namespace qc
