// Downloads, verifies and silently installs Safe Exam Browser, logging every step.
#pragma once

#include <filesystem>
#include <string>

#include "check/step_services.h"
#include "core/event_emitter.h"
#include "core/result.h"

namespace qc {

// Where the setup program comes from and the SHA-256 digest (lower-case hex) it must have.
struct SetupSource {
  std::string url;
  std::string sha256_hex;
};

// The build's setting, defined by the setup-source library that the executable links (see
// cmake/QcSetupSource.cmake), so a test build can point it at a loopback server.
SetupSource configured_setup_source();

struct InstallerOutcome {
  std::string message;
  bool success = false;
};

// Success with "Installed successfully", or failure with the message for the user's failure line.
// Installations run one at a time, since they share the temporary file name. Blocks throughout.
Result<std::string> install_seb(EventEmitter& app, const SetupSource& source, const StepServices& services);

// Runs the setup program with "/S" and waits for it; only exit code 0 is a success.
InstallerOutcome run_installer(EventEmitter& app, const std::filesystem::path& setup_program,
                               ProcessRunner& processes);

}  // namespace qc
