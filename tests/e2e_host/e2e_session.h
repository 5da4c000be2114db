// What the host's end-to-end tests share: a temporary home, child processes, and an Xvfb display.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qc::testing {

std::string read_text(const std::filesystem::path& path);

// HOME, the XDG folders and the runtime folder inside `root`, and this test's PATH.
std::vector<std::string> home_environment(const std::filesystem::path& root);

// Started with default handling of the ending signals, whatever this test inherited (a background
// shell ignores SIGINT). -1 when it cannot start.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdout_fd = -1,
            int stderr_fd = -1);

// Everything the other end writes until it closes; closes `fd`.
std::string read_to_end(int fd);

// Ends a child that may still run and reaps it; `pid` becomes -1. Nothing when it is -1 already.
void end_process(pid_t& pid, int signal);

// The child's standard output, once it has ended.
std::string run_capture(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// A display of its own: Xvfb picks a free number and writes it to a pipe. "" when it fails.
std::string start_xvfb(const std::vector<std::string>& env, pid_t& xvfb);

}  // namespace qc::testing
