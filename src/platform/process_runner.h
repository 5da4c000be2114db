// Child processes: start a program, wait for it, and give its exit code (and outputs when captured).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace qc {

struct CapturedProcess {
  int exit_code = 0;            // a child ended by a signal gives a non-zero code (128 + signal)
  std::string standard_output;  // bytes as written, not decoded
  std::string standard_error;
};

struct ProcessOptions {
  bool hidden_console = false;  // CREATE_NO_WINDOW on Windows; nothing to do elsewhere
};

// A program is a path, or a bare name looked up with find_program. Arguments are UTF-8 texts.
// Errors: "program not found", or the system's message followed by " (os error N)".
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Standard input empty; both outputs read to their end (no deadlock); blocks until the child ends.
  // The child, and whatever it starts, ends when this program ends, however it ends.
  virtual Result<CapturedProcess> run_captured(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               ProcessOptions options) = 0;

  // The child inherits our standard streams, environment and folder; gives its exit code. It is left
  // to finish when this program ends first: a setup program stopped half-way is worse.
  virtual Result<int> run_inherited(const std::filesystem::path& program,
                                    const std::vector<std::string>& arguments) = 0;
};

// thread_safe: the operating system's runner, shared by the whole program.
ProcessRunner& system_process_runner();

}  // namespace qc
