/*
 * Installs the exam browser under one process-wide lock in four steps: download to the temporary
 * folder, verification, a silent run of the setup program, and removal of the downloaded file.
 * verify_then_run compares the file's SHA-256 digest with the configured one, or asks for a valid
 * code signature when none is configured. Only then does run_installer start the program and judge
 * it by its exit code. The InstallerOutcome of either step becomes install_seb's Result, with its
 * message as the value or the error.
 */
#include "check/install_seb.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "check/download.h"
#include "check/emit_log.h"

namespace qc {
namespace {

// Lower-cases the configured digest byte by byte, so a configured "AB12..." matches a computed
// "ab12..."; the computed digest is compared as returned.
std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Only a file whose digest matches the one configured with its address is ever run.
InstallerOutcome verify_then_run(EventEmitter& app, const SetupSource& source,
                                 const std::filesystem::path& file, const StepServices& services) {
  if (source.sha256_hex.empty()) {
    // Without a configured digest only the publisher's code signature can vouch for the file.
    if (Status signed_ok = services.files.verify_code_signature(file); !signed_ok) {
      emit_log(app, "We couldn't confirm that the installer is genuine, so we won't run it. 🔒");
      return {"The installer could not be verified: " + signed_ok.error(), false};
    }
    return run_installer(app, file, services.processes);
  }
  auto digest = services.files.sha256_hex(file);
  if (!digest) {
    emit_log(app, "We couldn't check that the installer is genuine, so we won't run it. 🔒");
    return {"The installer could not be verified: " + digest.error(), false};
  }
  if (*digest != lower_case(source.sha256_hex)) {
    emit_log(app, "The downloaded installer is not the genuine one, so we won't run it. 🔒");
    return {"The installer failed the safety check", false};
  }
  return run_installer(app, file, services.processes);
}

}  // namespace

InstallerOutcome run_installer(EventEmitter& app, const std::filesystem::path& setup_program,
                               ProcessRunner& processes) {
  emit_log(app, "Starting EXE installation process... 🚀");
  auto exit_code = processes.run_inherited(setup_program, {"/S"});
  if (!exit_code) {
    std::string message = "Failed to execute installer: " + exit_code.error();
    emit_log(app, message);
    return {std::move(message), false};
  }
  if (*exit_code == 0) {
    emit_log(app, "Installed successfully 🎉");
    return {"Installed successfully", true};
  }
  emit_log(app, "Installer process failed 😕");
  return {"Installer process failed", false};
}

Result<std::string> install_seb(EventEmitter& app, const SetupSource& source, const StepServices& services) {
  if (source.url.empty()) {
    emit_log(app,
             "There is no Safe Exam Browser installer for this kind of computer, so we can't install it. 📭");
    return Error{"No installer is available for this computer"};
  }
  // Every installation saves to the same temporary file name.
  static std::mutex one_at_a_time;
  // Held through download, verification, installation and removal, so a second call waits until
  // the first has deleted its file.
  const std::lock_guard lock(one_at_a_time);

  auto saved = download_file(app, source.url, services);
  if (!saved) return Error{saved.error()};
  InstallerOutcome outcome = verify_then_run(app, source, *saved, services);
  // Reached whether verification and installation succeeded or not; a failed download returned
  // earlier with nothing to remove, and a failed removal does not change the result.
  if (services.files.remove(*saved)) {
    emit_log(app, "Cleaned up temporary files. 🧹");
  } else {
    emit_log(app, "Could not remove temporary installer file, but that's okay! 😊");
  }
  if (outcome.success) return std::move(outcome.message);
  return Error{std::move(outcome.message)};
}

}  // namespace qc
