// Real programs that the tests start and end: a display server, a compositor, the program itself.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qc::testing {

// Started with default handling of the ending signals, whatever this test inherited (a background
// shell ignores SIGINT); looked up in PATH. -1 when it cannot start.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdout_fd = -1,
            int stderr_fd = -1);

// Everything the other end writes until it closes; closes `fd`.
std::string read_to_end(int fd);

// Ends a child that may still run and reaps it; `pid` becomes -1. Nothing when it is -1 already.
void end_process(pid_t& pid, int signal);

struct Captured {
  std::string output;  // without its last line breaks
  int exit_code = -1;  // -1 when it could not start or did not exit
};

// The child's standard output, once it has ended.
Captured run_capture(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// A display of its own: Xvfb picks a free number and writes it to a pipe. "" when it fails.
std::string start_xvfb(const std::vector<std::string>& env, pid_t& xvfb,
                       const std::string& screen = "1280x1024", const std::vector<std::string>& options = {});

}  // namespace qc::testing
