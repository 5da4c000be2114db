/*
 * Checks the SEB probe. seb_probe_script builds a PowerShell snippet that prints "version|path"
 * for one candidate path, and parse_probe_output splits and trims such text. detect_seb runs the
 * snippet for two candidates in order and keeps the last usable result.
 */
#include <gtest/gtest.h>

#include "check/detect_seb.h"
#include "fakes.h"

namespace qc {
namespace {

using testing::exited;
using testing::FakeProcessRunner;

constexpr std::string_view kFirst = R"(C:\Program Files\SafeExamBrowser\Application\SafeExamBrowser.exe)";
constexpr std::string_view kSecond =
    R"(C:\Program Files (x86)\SafeExamBrowser\Application\SafeExamBrowser.exe)";

// The path appears three times, so kSecond's six extra characters " (x86)" add 18: 382 becomes
// 400.
TEST(SebProbeScript, IsTheFixedTextWithThePathThreeTimes) {
  EXPECT_EQ(seb_probe_script(kFirst).size(), 382u);
  EXPECT_EQ(seb_probe_script(kSecond).size(), 400u);
  EXPECT_EQ(seb_probe_script("P"),
            "\n            if (Test-Path \"P\") {\n"
            "                $info = Get-Item \"P\"\n"
            "                $version = $info.VersionInfo.ProductVersion\n"
            "                return \"$version|P\"\n"
            "            }\n"
            "            ");
}

// Output is trimmed and split at '|' into version and path. A missing bar leaves path nullopt, and
// an empty part gives an empty string. A third part is dropped, and invalid bytes become
// replacement characters.
TEST(ParseProbeOutput, SplitsAtBarsAndTrims) {
  const struct {
    std::string output;
    std::optional<std::string> version;
    std::optional<std::string> path;
  } cases[] = {
      {"3.9.0.787|C:\\x.exe\r\n", "3.9.0.787", "C:\\x.exe"},
      {"|C:\\x.exe", "", "C:\\x.exe"},                    // no product version: present but empty
      {"3.9", "3.9", std::nullopt},                       // no bar: no path
      {" 3.9 | C:\\x.exe | extra ", "3.9", "C:\\x.exe"},  // third part ignored
      {"3.9||C:\\x.exe", "3.9", ""},
      {"3.9|", "3.9", ""},
      {"\xFF"
       "3|p\xFE",
       "\xEF\xBF\xBD"
       "3",
       "p\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    const auto found = parse_probe_output(c.output);
    ASSERT_TRUE(found) << c.output;
    EXPECT_EQ(found->version, c.version) << c.output;
    EXPECT_EQ(found->path, c.path) << c.output;
  }
  // Empty output gives no result, and so does output that is only whitespace, Unicode whitespace
  // included.
  EXPECT_FALSE(parse_probe_output(""));
  EXPECT_FALSE(parse_probe_output(" \r\n\xE3\x80\x80\t"));
}

// Both candidates are always run, each as powershell -NoProfile -Command with its script in a
// hidden console.
TEST(DetectSeb, ProbesBothCandidatesInOrderWithHiddenPowerShell) {
  FakeProcessRunner processes;
  processes.captured_replies = {exited(0, ""), exited(0, "")};
  const auto found = detect_seb(processes);
  EXPECT_FALSE(found.version);
  EXPECT_FALSE(found.path);
  ASSERT_EQ(processes.calls.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& call = processes.calls[i];
    EXPECT_EQ(call.program, "powershell");
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"-NoProfile", "-Command",
                                                        seb_probe_script(i == 0 ? kFirst : kSecond)}));
    EXPECT_TRUE(call.options.hidden_console);
  }
}

// A later usable result replaces the earlier one whole, so version 2 comes with no path and
// nothing is merged. Output from a non-zero exit is ignored, as is blank output, and start
// failures give nothing.
TEST(DetectSeb, LaterCandidateWinsAndFailuresYieldNothing) {
  const struct {
    const char* name;
    Result<CapturedProcess> first;
    Result<CapturedProcess> second;
    std::optional<std::string> version;
    std::optional<std::string> path;
  } cases[] = {
      {"both", exited(0, "1|A"), exited(0, "2|B"), "2", "B"},
      {"first only", exited(0, "1|A\n"), exited(0, ""), "1", "A"},
      {"second without bar", exited(0, "1|A"), exited(0, "2"), "2", std::nullopt},
      {"non-zero exit with output", exited(1, "1|A"), exited(0, " \n"), std::nullopt, std::nullopt},
      {"second fails", exited(0, "1|A"), exited(3, "2|B"), "1", "A"},
      {"cannot start", Error{"program not found"}, Error{"program not found"}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    FakeProcessRunner processes;
    processes.captured_replies = {c.first, c.second};
    const auto found = detect_seb(processes);
    EXPECT_EQ(found.version, c.version) << c.name;
    EXPECT_EQ(found.path, c.path) << c.name;
    // A failure of the first probe never stops the second.
    EXPECT_EQ(processes.calls.size(), 2u) << c.name;
  }
}

}  // namespace
}  // namespace qc
