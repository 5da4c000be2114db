/*
 * Tests install_seb end to end. A RealInstall serves a shell script as Setup.exe from a
 * LoopbackServer and passes its URL and SHA-256 digest to install_seb. It uses the real process
 * runner, HTTP client and file store, and only the temporary folder points into a scratch
 * directory. The script writes its arguments to `ran`, so a test can tell whether and how it was
 * started. The log lines after the download's closing line show the step's own messages, while
 * run_installer alone is checked against the fake runner.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "check/install_seb.h"
#include "fakes.h"
#include "loopback_server.h"
#include "support/recording_emitter.h"

namespace qc {
namespace {

using testing::FakeFolders;
using testing::FakeProcessRunner;
using testing::LoopbackServer;
using testing::RecordingEmitter;
using testing::ScratchFolder;

constexpr const char* kStarting = "Starting EXE installation process... 🚀";
constexpr const char* kCleaned = "Cleaned up temporary files. 🧹";
constexpr const char* kNotRemoved = "Could not remove temporary installer file, but that's okay! 😊";

// Writes the bytes to a file and hashes it with the same file store the step uses, so the expected
// digest has the store's format; if hashing fails the result is an empty string.
std::string sha256_of(const std::string& bytes, const std::filesystem::path& scratch) {
  const auto file = scratch / "digest-input";
  std::ofstream(file, std::ios::binary) << bytes;
  auto digest = system_file_store().sha256_hex(file);
  std::filesystem::remove(file);
  return digest ? *digest : "";
}

// An installer served from loopback, run for real; it leaves its arguments in `ran` when it runs.
struct RealInstall {
  // Members are built in declaration order, so scratch and folders exist before services refers to
  // folders. The server is declared last and so destroyed first, joining its threads before
  // `installer`, which its handler reads, goes away.
  ScratchFolder scratch;
  FakeFolders folders;
  RecordingEmitter app;
  StepServices services{system_process_runner(), folders, system_http_client(), system_file_store()};
  std::filesystem::path ran;
  std::string installer;
  std::unique_ptr<LoopbackServer> server;

  // The script records "$@" into `ran` before running script_tail. The handler reads `installer`
  // on every request, so a test may replace the script after construction, as long as it does so
  // before calling source().
  explicit RealInstall(const std::string& script_tail) {
    std::filesystem::create_directories(scratch.path() / "tmp");
    folders.temporary = scratch.path() / "tmp";
    ran = scratch.path() / "ran";
    installer = "#!/bin/sh\necho \"$@\" > '" + ran.string() + "'\n" + script_tail;
    server = std::make_unique<LoopbackServer>(
        [this](const std::string&) { return LoopbackServer::with_length(installer); });
  }
  SetupSource source() const {
    // Hashes `installer` as it is at call time, so the digest matches what the server will send,
    // even after a test has replaced the script.
    return {server->url("/setup/Setup.exe"), sha256_of(installer, scratch.path())};
  }
  // The temporary folder plus the URL's file name; the tests check that nothing is left here once
  // the step ends.
  std::filesystem::path saved() const { return scratch.path() / "tmp" / "Setup.exe"; }

  // The lines after the download's own.
  std::vector<std::string> lines_after_download() const {
    // If the download's closing line is absent, as after a failed download, every line is
    // returned.
    auto lines = app.log_lines();
    const auto done = std::find(lines.begin(), lines.end(),
                                "All done! Your file has been downloaded and is ready to use. 🎉");
    return done == lines.end() ? lines : std::vector<std::string>(done + 1, lines.end());
  }
};

TEST(InstallSeb, SuccessRunsTheVerifiedFileSilentlyThenDeletesIt) {
  // Exit code 0 counts as success: the only argument passed is /S, and the saved file is removed
  // afterwards.
  RealInstall install("exit 0\n");
  const auto result = install_seb(install.app, install.source(), install.services);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, "Installed successfully");
  EXPECT_EQ(install.lines_after_download(),
            (std::vector<std::string>{kStarting, "Installed successfully 🎉", kCleaned}));
  std::ifstream ran(install.ran);
  std::string arguments;
  std::getline(ran, arguments);
  EXPECT_EQ(arguments, "/S");
  EXPECT_FALSE(std::filesystem::exists(install.saved()));
}

TEST(InstallSeb, OutcomesOfTheSetupProgram) {
  // Exit code 3010 is expected to fail exactly like exit code 1, with the same error and log line.
  const struct {
    const char* script_tail;
    const char* failure;
    const char* line;
  } cases[] = {
      {"exit 3010\n", "Installer process failed", "Installer process failed 😕"},
      {"exit 1\n", "Installer process failed", "Installer process failed 😕"},
  };
  for (const auto& c : cases) {
    RealInstall install(c.script_tail);
    const auto result = install_seb(install.app, install.source(), install.services);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.failure);
    EXPECT_EQ(install.lines_after_download(), (std::vector<std::string>{kStarting, c.line, kCleaned}));
    EXPECT_FALSE(std::filesystem::exists(install.saved()));
  }
}

TEST(InstallSeb, SetupProgramThatCannotStart) {
  RealInstall install("");
  // The new content has no #! line, so starting it fails with an exec format error whose text
  // becomes both the result and the log line. source() hashes this new content, so the digest
  // check passes and the failure comes from execution.
  install.installer = "MZ not a program this system can start";
  const auto result = install_seb(install.app, install.source(), install.services);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Failed to execute installer: Exec format error (os error 8)");
  EXPECT_EQ(install.lines_after_download(),
            (std::vector<std::string>{
                kStarting, "Failed to execute installer: Exec format error (os error 8)", kCleaned}));
  EXPECT_FALSE(std::filesystem::exists(install.saved()));
}

TEST(InstallSeb, WrongDigestIsNeverStarted) {
  RealInstall install("exit 0\n");
  auto source = install.source();
  // A digest of the right length that differs from the installer's must stop the step before
  // starting; `ran` never appearing shows the script did not run, and the download is still
  // cleaned up.
  source.sha256_hex = std::string(64, '0');
  const auto result = install_seb(install.app, source, install.services);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "The installer failed the safety check");
  EXPECT_EQ(install.lines_after_download(),
            (std::vector<std::string>{
                "The downloaded installer is not the genuine one, so we won't run it. 🔒", kCleaned}));
  EXPECT_FALSE(std::filesystem::exists(install.ran));
  EXPECT_FALSE(std::filesystem::exists(install.saved()));
}

TEST(InstallSeb, NoDigestIsNeverStarted) {
  RealInstall install("exit 0\n");
  auto source = install.source();
  // With no digest the step still downloads and cleans up, but starts nothing.
  source.sha256_hex.clear();
  const auto result = install_seb(install.app, source, install.services);
  ASSERT_FALSE(result);
  EXPECT_FALSE(std::filesystem::exists(install.ran));
  EXPECT_EQ(install.lines_after_download().back(), kCleaned);
}

TEST(InstallSeb, UpperCaseDigestMatches) {
  RealInstall install("exit 0\n");
  auto source = install.source();
  // The uppercased hex digest must still be accepted, so the comparison ignores letter case.
  std::transform(source.sha256_hex.begin(), source.sha256_hex.end(), source.sha256_hex.begin(), ::toupper);
  EXPECT_TRUE(install_seb(install.app, source, install.services));
}

// The script replaces its own file with a non-empty folder, so removal fails; the setup result
// stays a success and kNotRemoved takes the place of kCleaned.
TEST(InstallSeb, FileThatCannotBeDeletedKeepsTheSetupResult) {
  // The setup program puts a non-empty folder where its own file was.
  RealInstall install("rm \"$0\"; mkdir \"$0\"; touch \"$0/x\"; exit 0\n");
  const auto result = install_seb(install.app, install.source(), install.services);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(install.lines_after_download(),
            (std::vector<std::string>{kStarting, "Installed successfully 🎉", kNotRemoved}));
}

TEST(InstallSeb, FailedDownloadStartsNothingAndCleansNothing) {
  RealInstall install("exit 0\n");
  // Nothing is expected to listen on port 1 of the loopback address, so the download fails;
  // neither the starting line nor either cleanup line may appear.
  const SetupSource source{"http://127.0.0.1:1/Setup.exe", std::string(64, 'a')};
  const auto result = install_seb(install.app, source, install.services);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("Network error: "));
  for (const auto& line : install.app.log_lines()) {
    EXPECT_NE(line, kStarting);
    EXPECT_NE(line, kCleaned);
    EXPECT_NE(line, kNotRemoved);
  }
}

TEST(InstallSeb, NoSetupSourceFailsAtOnce) {
  RecordingEmitter app;
  FakeProcessRunner processes;
  FakeFolders folders;
  const StepServices services{processes, folders, system_http_client(), system_file_store()};
  // An empty SetupSource; the fake runner's empty call list shows that nothing was started.
  const auto result = install_seb(app, SetupSource{}, services);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "No installer is available for this computer");
  EXPECT_EQ(app.log_lines(),
            (std::vector<std::string>{
                "There is no Safe Exam Browser installer for this kind of computer, so we can't "
                "install it. 📭"}));
  EXPECT_TRUE(processes.calls.empty());
}

// Both installs save to the same path, and the script exits 9 if another copy holds its lock
// folder, so both can succeed only if the two runs do not overlap.
TEST(InstallSeb, TwoInstallationsAtOnceTakeTurnsWithTheSharedFile) {
  // The installer checks that it is alone: a second copy running at the same time would find the lock.
  RealInstall install("mkdir \"$0.lock\" || exit 9; sleep 0.2; rmdir \"$0.lock\"; exit 0\n");
  const auto source = install.source();
  RecordingEmitter other_app;
  // Placeholder values that the two threads overwrite.
  Result<std::string> first = Error{""};
  Result<std::string> second = Error{""};
  std::thread one([&] { first = install_seb(install.app, source, install.services); });
  std::thread two([&] { second = install_seb(other_app, source, install.services); });
  one.join();
  two.join();
  EXPECT_TRUE(first) << first.error();
  EXPECT_TRUE(second) << second.error();
}

TEST(RunInstaller, PassesOnlyTheSilentSwitch) {
  RecordingEmitter app;
  FakeProcessRunner processes;
  // A single queued exit code 0 for run_inherited; the recorded call shows the path unchanged and
  // /S as the sole argument.
  processes.inherited_replies = {Result<int>(0)};
  const auto outcome = run_installer(app, "/tmp/Setup.exe", processes);
  EXPECT_TRUE(outcome.success);
  ASSERT_EQ(processes.calls.size(), 1u);
  EXPECT_EQ(processes.calls[0].program, "/tmp/Setup.exe");
  EXPECT_EQ(processes.calls[0].arguments, (std::vector<std::string>{"/S"}));
}

}  // namespace
}  // namespace qc
