/*
 * Runs detect_seb and run_custom_scripts without injected services, so they start the programs
 * found beside the test executable and in its custom_scripts folder. The variables set by
 * FakeProbe carry the outputs the checks expect.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "check/custom_scripts.h"
#include "check/detect_seb.h"
#include "support/recording_emitter.h"

namespace qc {
namespace {

// Sets the three QC_FAKE_PROBE variables for child processes and removes them at scope end, so
// each block below sees only its own values.
class FakeProbe {
 public:
  FakeProbe(const char* first, const char* second, const char* exit_code = "0") {
    ::setenv("QC_FAKE_PROBE_FIRST", first, 1);
    ::setenv("QC_FAKE_PROBE_SECOND", second, 1);
    ::setenv("QC_FAKE_PROBE_EXIT", exit_code, 1);
  }
  ~FakeProbe() {
    ::unsetenv("QC_FAKE_PROBE_FIRST");
    ::unsetenv("QC_FAKE_PROBE_SECOND");
    ::unsetenv("QC_FAKE_PROBE_EXIT");
  }
};

TEST(DetectSebBeside, FindsPowerShellInTheExecutablesFolder) {
  {
    const FakeProbe probe("3.8.0|C:\\first.exe\r\n", "3.9.0.787|C:\\second.exe\r\n");
    const auto found = detect_seb();
    EXPECT_EQ(found.version, "3.9.0.787");
    EXPECT_EQ(found.path, "C:\\second.exe");
  }
  {
    // An empty second output keeps the first candidate's result.
    const FakeProbe probe("3.8.0|C:\\first.exe", "");
    EXPECT_EQ(detect_seb().version, "3.8.0");
  }
  {
    // Exit code 1 yields neither version nor path.
    const FakeProbe probe("3.8.0|C:\\first.exe", "3.9|C:\\second.exe", "1");
    const auto found = detect_seb();
    EXPECT_FALSE(found.version);
    EXPECT_FALSE(found.path);
  }
}

// Only the last field, the Linux one, picks the script. check.ps1 runs through powershell because
// of its extension, and the missing gone.sh is reported with its full path.
TEST(CustomScriptsBeside, RunsScriptsFromTheResourceFolderWithTheLinuxField) {
  testing::RecordingEmitter app;
  const std::vector<CustomScript> scripts{
      {"Shell", "d", "check.ps1", std::nullopt, "check.sh"},
      {"Power", "d", std::nullopt, std::nullopt, "check.ps1"},
      {"Gone", "d", std::nullopt, std::nullopt, "gone.sh"},
  };
  const auto results = run_custom_scripts(app, scripts);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0], "fake bash ran check.sh\n");
  EXPECT_EQ(results[1], "from powershell\n");
  const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
  EXPECT_EQ(results[2], "There was a problem running a check: Script not found at \"" + folder.string() +
                            "/custom_scripts/gone.sh\" ❗");
}

}  // namespace
}  // namespace qc
