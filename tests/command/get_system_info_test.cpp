// The command's step order, its log lines, and how the steps' results fill the record.
#include <thread>

#include <gtest/gtest.h>

#include "check/get_system_info.h"
#include "command/fake_step_services.h"
#include "scan/fake_system_facts.h"
#include "support/recording_emitter.h"

namespace qc {
namespace {

using testing::FakeFiles;
using testing::FakeSteps;
using testing::FakeSystemFacts;
using testing::kSebPath;
using testing::RecordingEmitter;
using Lines = std::vector<std::string>;

const Lines kScanLines = {
    "System scan started. Let's learn more about your computer! \U0001F5A5\uFE0F",
    "Checking your computer's brain (CPU)... \U0001F9E0",
    "Looking at your computer's storage... \U0001F4BD",
};
const std::string kNotFound =
    "We couldn't find Safe Exam Browser. Let's install it together! \U0001F6E0\uFE0F";
const Lines kDownloadLines = {
    "Let's start downloading your file! This may take a moment. \u23EC",
    "Getting things ready. Saving your file... \U0001F4BE",
    "The file is about 0.0 MB. Please wait while we download it!",
    "Download progress: 100% done! \U0001F680",
    "All done! Your file has been downloaded and is ready to use. \U0001F389",
};

// Joins the expected groups in order, so each test's expectation reads as scan lines, then
// detection, then download, then install.
Lines concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each test sets fields on facts and steps before calling run, which builds the services from them
// on every call; app keeps every line across calls, so a second run appends to the first run's
// log.
class Command : public ::testing::Test {
 protected:
  SystemInfo run(std::optional<std::vector<CustomScript>> scripts = std::nullopt,
                 std::string digest = std::string(FakeFiles::kDigest)) {
    // The digest defaults to FakeFiles::kDigest, which the fake's sha256_hex always returns, so
    // the download passes its check; an empty digest leaves the code signature to decide, as the
    // next two tests show.
    CheckServices services{facts, steps.services(),
                           SetupSource{"https://downloads.example/seb/SEB_Setup.exe", std::move(digest)},
                           &CustomScript::linux, "linux"};
    return get_system_info(app, std::move(scripts), services);
  }

  FakeSystemFacts facts;
  FakeSteps steps;
  RecordingEmitter app;
};

// With installed_version set, the probe prints the version and the path, so no setup runs and the
// record takes both from that output.
TEST_F(Command, ExamBrowserFound) {
  steps.processes.installed_version = "3.9.0.787";
  SystemInfo info = run();
  EXPECT_EQ(app.log_lines(), concat({kScanLines, {"Safe Exam Browser is already installed! \U0001F44D"}}));
  EXPECT_EQ(steps.processes.setups, 0);
  EXPECT_EQ(info.seb_version, "3.9.0.787");
  EXPECT_EQ(info.seb_path, std::string(kSebPath));
}

// Empty digest and a signature that succeeds: the setup program runs once, and the next detection
// finds the fake's default version_after_install.
TEST_F(Command, WithoutADigestOnlyATrustedSignatureLetsTheSetupProgramRun) {
  steps.files.signature = success();
  SystemInfo info = run(std::nullopt, "");
  EXPECT_EQ(steps.processes.setups, 1);
  EXPECT_EQ(info.seb_version, "3.9.0.787");
}

// Empty digest and a failing signature: the setup program never starts, and the last line joins
// the failure text with the signature's error.
TEST_F(Command, WithoutADigestAnUnsignedSetupProgramNeverRuns) {
  steps.files.signature = Error{"No signature was present in the subject."};
  SystemInfo info = run(std::nullopt, "");
  EXPECT_EQ(steps.processes.setups, 0);
  EXPECT_FALSE(info.seb_version);
  EXPECT_EQ(app.log_lines().back(),
            "Oops! We couldn't install Safe Exam Browser. Please ask your teacher for help. 😢 "
            "The installer could not be verified: No signature was present in the subject.");
}

// An engaged but empty version still makes the fake print "|" and the path; the record keeps the
// empty string rather than null.
TEST_F(Command, EmptyVersionTextStillCountsAsInstalled) {
  steps.processes.installed_version = "";
  SystemInfo info = run();
  EXPECT_EQ(app.log_lines().back(), "Safe Exam Browser is already installed! \U0001F44D");
  EXPECT_EQ(steps.processes.setups, 0);
  EXPECT_EQ(info.seb_version, "");
}

// No installed_version, so the first detection finds nothing; the setup exits 0, the fake then
// reports version_after_install, and the re-check after success finds it with its path.
TEST_F(Command, MissingThenDownloadedInstalledAndDetectedAgain) {
  SystemInfo info = run();
  EXPECT_EQ(
      app.log_lines(),
      concat({kScanLines,
              {kNotFound},
              kDownloadLines,
              {"Starting EXE installation process... \U0001F680", "Installed successfully \U0001F389",
               "Cleaned up temporary files. \U0001F9F9",
               "Great news! Safe Exam Browser was installed successfully. \U0001F389 Installed successfully",
               "Re-checking Safe Exam Browser details after successful installation"}}));
  EXPECT_EQ(steps.processes.probes, 4);  // two candidates, twice
  EXPECT_EQ(info.seb_version, "3.9.0.787");
  EXPECT_EQ(info.seb_path, std::string(kSebPath));
}

// The setup succeeds but the fake still reports nothing, so the re-check finds no browser: both
// fields stay null and nothing is logged after the re-check line.
TEST_F(Command, InstalledButNotFoundAgainLeavesBothNull) {
  steps.processes.version_after_install = std::nullopt;
  SystemInfo info = run();
  EXPECT_EQ(app.log_lines().back(), "Re-checking Safe Exam Browser details after successful installation");
  EXPECT_EQ(steps.processes.probes, 4);
  EXPECT_FALSE(info.seb_version);
  EXPECT_FALSE(info.seb_path);
}

// The failed connection happens before any head arrives, so only the download's first line and the
// connection message are logged. The install never starts, yet the scan's values still fill the
// record.
TEST_F(Command, DownloadFailure) {
  steps.http.connect_error = "error sending request for url (https://downloads.example/seb/SEB_Setup.exe)";
  SystemInfo info = run();
  EXPECT_EQ(
      app.log_lines(),
      concat(
          {kScanLines,
           {kNotFound, "Let's start downloading your file! This may take a moment. \u23EC",
            "Uh oh! We couldn't connect to the download server. Please check your internet connection. "
            "\U0001F310",
            "Oops! We couldn't install Safe Exam Browser. Please ask your teacher for help. \U0001F622 "
            "Network error: error sending request for url (https://downloads.example/seb/SEB_Setup.exe)"}}));
  EXPECT_EQ(steps.processes.setups, 0);
  EXPECT_EQ(steps.processes.probes, 2);  // no second detection
  EXPECT_FALSE(info.seb_version);
  EXPECT_FALSE(info.seb_path);
  EXPECT_EQ(info.os_version, "12 (6.1.0-28-amd64)");
  EXPECT_EQ(info.screen_width, 1920u);
}

// The nonzero exit leaves the fake's installed_version unset. Cleanup still runs and is logged,
// but no re-detection follows, so probes stays at 2.
TEST_F(Command, InstallFailure) {
  steps.processes.setup_exit = 3010;  // "restart required" is a failure too
  SystemInfo info = run();
  EXPECT_EQ(
      app.log_lines(),
      concat({kScanLines,
              {kNotFound},
              kDownloadLines,
              {"Starting EXE installation process... \U0001F680", "Installer process failed \U0001F615",
               "Cleaned up temporary files. \U0001F9F9",
               "Oops! We couldn't install Safe Exam Browser. Please ask your teacher for help. \U0001F622 "
               "Installer process failed"}}));
  EXPECT_EQ(steps.processes.probes, 2);
  EXPECT_FALSE(info.seb_version);
  EXPECT_FALSE(info.seb_path);
}

// A missing list gives null and an empty list gives an empty list. Both runs log only the scan
// lines and the found line, so the log ends up twice that long.
TEST_F(Command, NoScriptListGivesNullAndAnEmptyListGivesAnEmptyList) {
  steps.processes.installed_version = "3.9.0.787";
  EXPECT_EQ(run(std::nullopt).script_output, std::nullopt);
  EXPECT_EQ(run(std::vector<CustomScript>{}).script_output, std::vector<std::string>{});
  EXPECT_EQ(app.log_lines().size(), 2 * (kScanLines.size() + 1));  // no script lines either time
}

// Each script yields one result text, in list order. Camera has no check for this computer type,
// and Escape, whose name leads outside the folder, gives a problem text; both still log a start
// line and a finish line.
TEST_F(Command, OneResultTextPerScriptInOrder) {
  steps.processes.installed_version = "3.9.0.787";
  std::vector<CustomScript> scripts{
      {"Camera", "Is there a camera?", "camera.ps1", std::nullopt, std::nullopt},
      {"Escape", "A name outside the folder", std::nullopt, std::nullopt, "../x.sh"}};
  SystemInfo info = run(scripts);
  ASSERT_TRUE(info.script_output);
  ASSERT_EQ(info.script_output->size(), 2u);
  EXPECT_EQ((*info.script_output)[0], "No check available for your computer type. \U0001F5A5\uFE0F");
  // rfind from position 0 is a starts-with test: the problem text's details after the prefix are
  // left unchecked.
  EXPECT_EQ((*info.script_output)[1].rfind("There was a problem running a check: ", 0), 0u);
  EXPECT_EQ(app.log_lines(),
            concat({kScanLines,
                    {"Safe Exam Browser is already installed! \U0001F44D",
                     "Running a special check: Camera \U0001F50D", "Finished running: Camera \u2705",
                     "Running a special check: Escape \U0001F50D", "Finished running: Escape \u2705"}}));
}

// Three memory readings are queued and memory_calls shows two were taken, yet the record keeps the
// first (20000 used of 32000). CPUs are numbered from 1, so index 3 is "CPU 4", and the disk's
// available space is the second number in spaces.
TEST_F(Command, RecordIsFilledFromTheScanAndMemoryFromItsStart) {
  facts.processors = 4;
  facts.frequencies = std::vector<std::uint64_t>{3000, 3000, 3000, 3000};
  facts.memory_readings = {MemoryStatus{32000, 20000}, MemoryStatus{32000, 12000}, MemoryStatus{32000, 1000}};
  facts.raw_volumes = std::vector<RawVolume>{{{"/"}, DriveType::fixed, VolumeIdentity{"root", "ext4"}}};
  facts.spaces = {{"/", {1000, 400}}};
  facts.screen = {3840, 2160};
  SystemInfo info = run();  // installs, so the memory would have moved since the scan
  EXPECT_EQ(info.total_memory, 32000u);
  EXPECT_EQ(info.used_memory, 20000u);
  EXPECT_EQ(facts.memory_calls, 2);
  EXPECT_EQ(info.os_name, "linux");
  ASSERT_EQ(info.cpus.size(), 4u);
  EXPECT_EQ(info.cpus[3].name, "CPU 4");
  ASSERT_EQ(info.disks.size(), 1u);
  EXPECT_EQ(info.disks[0].available_space, 400u);
  EXPECT_EQ(info.screen_width, 3840u);
  EXPECT_EQ(info.screen_height, 2160u);
  EXPECT_EQ(info.os_version, "12 (6.1.0-28-amd64)");
}

void expect_one_whole_check(const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3), kScanLines);
  EXPECT_TRUE(lines[3] == kNotFound || lines[3] == "Safe Exam Browser is already installed! \U0001F44D")
      << lines[3];
}

// Two checks share one CheckServices but write to separate emitters and records. The one given an
// empty list and the one given none keep their own script_output, and their logs match line for
// line.
TEST(CommandConcurrency, TwoChecksAtTheSameTimeEachGetTheirOwnRecord) {
  FakeSystemFacts facts;
  FakeSteps steps;
  steps.processes.installed_version = "3.9.0.787";
  RecordingEmitter first_app;
  RecordingEmitter second_app;
  // The empty SetupSource is never used, because the browser is found before any download.
  CheckServices services{facts, steps.services(), SetupSource{}, &CustomScript::linux, "linux"};
  SystemInfo first;
  SystemInfo second;
  std::thread one([&] { first = get_system_info(first_app, std::vector<CustomScript>{}, services); });
  std::thread two([&] { second = get_system_info(second_app, std::nullopt, services); });
  one.join();
  two.join();
  EXPECT_EQ(first.script_output, std::vector<std::string>{});
  EXPECT_EQ(second.script_output, std::nullopt);
  for (const SystemInfo* info : {&first, &second}) {
    EXPECT_EQ(info->seb_version, "3.9.0.787");
    EXPECT_EQ(info->cpus.size(), 2u);
  }
  EXPECT_EQ(first_app.log_lines(),
            concat({kScanLines, {"Safe Exam Browser is already installed! \U0001F44D"}}));
  EXPECT_EQ(second_app.log_lines(), first_app.log_lines());
}

// Both checks start without the browser, and the fake's 20 ms setup would overlap if both installs
// ran at once; a peak of one shows they were kept apart, and both still end with the version.
TEST(CommandConcurrency, InstallationsOfTwoChecksRunOneAtATime) {
  FakeSystemFacts facts;
  FakeSteps steps;
  RecordingEmitter first_app;
  RecordingEmitter second_app;
  CheckServices services{
      facts, steps.services(),
      SetupSource{"https://downloads.example/seb/SEB_Setup.exe", std::string(FakeFiles::kDigest)},
      &CustomScript::linux, "linux"};
  SystemInfo first;
  SystemInfo second;
  std::thread one([&] { first = get_system_info(first_app, std::nullopt, services); });
  std::thread two([&] { second = get_system_info(second_app, std::nullopt, services); });
  one.join();
  two.join();
  // The peak comes from the fake's compare-exchange loop, which raises most_setups_at_once to the
  // highest count running at once.
  EXPECT_EQ(steps.processes.most_setups_at_once, 1);
  EXPECT_EQ(first.seb_version, "3.9.0.787");
  EXPECT_EQ(second.seb_version, "3.9.0.787");
  expect_one_whole_check(first_app.log_lines());
  expect_one_whole_check(second_app.log_lines());
}

}  // namespace
}  // namespace qc
