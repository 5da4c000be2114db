// Whether a file command may touch a path: the path as the kernel would resolve it ("..", symbolic
// links, repeated separators, "." segments) must match the plugin's global scope.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"
#include "host/acl.h"

namespace qc {

// Patterns are objects {"path": "..."}; "$DESKTOP" in them stands for `desktop`. On success, the
// resolved path that the command must use, so that what was checked is what gets opened.
// Failure: "forbidden path: " + `path`.
Result<std::filesystem::path> resolve_in_fs_scope(const Scope& scope, const std::filesystem::path& path,
                                                  const std::filesystem::path& desktop);

}  // namespace qc
