// Finds an installed Safe Exam Browser and its product version through PowerShell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/process_runner.h"

namespace qc {

struct SebInstallation {
  std::optional<std::string> version;
  std::optional<std::string> path;
};

// Probes both install paths, the later hit winning; never fails (anything wrong ends as absent).
// Blocks while the two PowerShell processes run.
SebInstallation detect_seb();
SebInstallation detect_seb(ProcessRunner& processes);

// The PowerShell script that prints "version|path" when `program_path` exists.
std::string seb_probe_script(std::string_view program_path);

// Reads a probe's standard output bytes; nothing when they hold only white space.
std::optional<SebInstallation> parse_probe_output(std::string_view output_bytes);

}  // namespace qc
