/*
 * Looks for an installed program at two fixed Windows paths by running one PowerShell probe per
 * path. seb_probe_script builds a script that prints "version|path" when the file exists.
 * detect_seb runs it with a hidden console, and parse_probe_output splits the printed line into
 * the two optional fields.
 */
#include "check/detect_seb.h"

#include <array>

#include "check/step_services.h"
#include "core/utf8_repair.h"
#include "core/white_space.h"

namespace qc {
namespace {

// Probed in this order; a later hit replaces an earlier one.
constexpr std::array<std::string_view, 2> kCandidates{
    R"(C:\Program Files\SafeExamBrowser\Application\SafeExamBrowser.exe)",
    R"(C:\Program Files (x86)\SafeExamBrowser\Application\SafeExamBrowser.exe)",
};

}  // namespace

std::string seb_probe_script(std::string_view program_path) {
  const std::string path(program_path);
  // These blanks only indent the generated script text; PowerShell ignores leading white space.
  const std::string line(12, ' ');
  const std::string body(16, ' ');
  return "\n" + line + "if (Test-Path \"" + path + "\") {\n" +  //
         body + "$info = Get-Item \"" + path + "\"\n" +         //
         body + "$version = $info.VersionInfo.ProductVersion\n" + body + "return \"$version|" + path +
         "\"\n" +  //
         line + "}\n" + line;
}

// Sample output: "3.9.0.787|C:\Program Files\SafeExamBrowser\Application\SafeExamBrowser.exe\r\n"
std::optional<SebInstallation> parse_probe_output(std::string_view output_bytes) {
  const std::string text = repair_utf8(output_bytes);
  const std::string_view trimmed = trim_white_space(text);
  // A probe for a missing file prints nothing, which ends here as no installation.
  if (trimmed.empty()) return std::nullopt;
  const auto first_bar = trimmed.find('|');
  SebInstallation found;
  // Without a bar, the whole text becomes the version and the path stays absent. "a|b|c" gives
  // version "a" and path "b".
  found.version = std::string(trim_white_space(trimmed.substr(0, first_bar)));
  if (first_bar != std::string_view::npos) {
    const auto rest = trimmed.substr(first_bar + 1);
    found.path = std::string(trim_white_space(rest.substr(0, rest.find('|'))));
  }
  return found;
}

SebInstallation detect_seb(ProcessRunner& processes) {
  SebInstallation result;
  for (const auto candidate : kCandidates) {
    auto probe = processes.run_captured("powershell", {"-NoProfile", "-Command", seb_probe_script(candidate)},
                                        ProcessOptions{.hidden_console = true});
    // A probe that cannot start or exits nonzero is skipped, and the result keeps any earlier hit.
    if (!probe || probe->exit_code != 0) continue;
    // A hit replaces both fields at once, so the version and path always come from the same probe.
    if (auto found = parse_probe_output(probe->standard_output)) result = std::move(*found);
  }
  return result;
}

SebInstallation detect_seb() { return detect_seb(system_process_runner()); }

}  // namespace qc
