// What the screen tests share: the environment of the screen probe and the display servers it runs
// under.
#pragma once

#include <string>
#include <vector>

#include "support/child_processes.h"

namespace qc::testing {

// The environment of this process without its display, runtime folder, GDK backend and sway's socket
// (a stale one keeps a sway of the tests from starting), plus `extra`.
std::vector<std::string> environment_with(const std::vector<std::string>& extra);

}  // namespace qc::testing
