// What the screen tests share: the screen probe and the display servers it runs under, as children.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace qc::testing {

// The environment of this process without its display, runtime folder and GDK backend, plus `extra`.
std::vector<std::string> environment_with(const std::vector<std::string>& extra);

// Spawns `arguments` (looked up in PATH) with `environment`; standard output and error go to `output_fd`
// and `error_fd` when given. -1 when it cannot start.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            int output_fd = -1, int error_fd = -1);

// Ends a child that may still run and reaps it.
void end_child(pid_t pid);

// The standard output of `arguments` once it has ended, without its last line breaks, and its exit code
// (-1 when it could not start or did not exit).
std::pair<std::string, int> run_capture(const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment);

}  // namespace qc::testing
