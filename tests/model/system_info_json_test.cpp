/*
 * Tests the JSON writers for a system report: the whole record, single CPU and disk entries, and
 * the CPU and disk lists. The expected output is compact and keeps members in a fixed order. Unset
 * optional members are written as null, and 64-bit counts are printed in full. Non-finite CPU
 * usage becomes null, and text is escaped so that a JSON parser reads it back unchanged. The
 * record writers return a Result<std::string>, while the entry and list writers append to a
 * caller's string and return a status.
 */
#include "model/system_info_json.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qc {
namespace {

// Every optional member is set, and script_output holds an empty item, so the expected text in the
// next test covers each member's filled form.
SystemInfo full_record() {
  SystemInfo info;
  info.total_memory = 17179869184;  // 16 GiB
  info.used_memory = 8589934592;
  info.os_name = "windows";
  info.cpus = {{"Intel(R) Core(TM) i5", 2400, 12.5f, "GenuineIntel", "CPU 1"},
               {"Intel(R) Core(TM) i5", 2400, 0.0f, "GenuineIntel", "CPU 2"}};
  // The first disk's empty name must still appear as an empty string, not be left out.
  info.disks = {{"", "C:\\", 512000000000, 128000000000, false, "NTFS"},
                {"STICK", "E:\\", 16000000000, 15000000000, true, "FAT32"}};
  info.seb_version = "3.7.1.663";
  info.seb_path = "C:\\Program Files\\SafeExamBrowser\\Application\\SafeExamBrowser.exe";
  info.os_version = "10 (19045)";
  info.screen_width = 1920;
  info.screen_height = 1080;
  info.script_output = std::vector<std::string>{"ok", ""};
  return info;
}

TEST(SystemInfoJson, FullRecordIsCompactAndInMemberOrder) {
  const Result<std::string> json = system_info_to_reply(full_record());
  ASSERT_TRUE(json.ok()) << json.error();
  // Usage 0.0 keeps its decimal point under the float rule, and each backslash of the Windows
  // paths is doubled in the JSON text.
  EXPECT_EQ(
      *json,
      R"j({"total_memory":17179869184,"used_memory":8589934592,"os_name":"windows",)j"
      R"j("cpus":[{"brand":"Intel(R) Core(TM) i5","frequency":2400,"usage":12.5,"vendor_id":"GenuineIntel","name":"CPU 1"},)j"
      R"j({"brand":"Intel(R) Core(TM) i5","frequency":2400,"usage":0.0,"vendor_id":"GenuineIntel","name":"CPU 2"}],)j"
      R"j("disks":[{"name":"","mount_point":"C:\\","total_space":512000000000,"available_space":128000000000,"is_removable":false,"file_system":"NTFS"},)j"
      R"j({"name":"STICK","mount_point":"E:\\","total_space":16000000000,"available_space":15000000000,"is_removable":true,"file_system":"FAT32"}],)j"
      R"j("seb_version":"3.7.1.663","seb_path":"C:\\Program Files\\SafeExamBrowser\\Application\\SafeExamBrowser.exe",)j"
      R"j("os_version":"10 (19045)","screen_width":1920,"screen_height":1080,"script_output":["ok",""]})j");
}

TEST(SystemInfoJson, EmptyRecordWritesEveryMember) {
  // A default record gives zeros, empty strings and empty arrays for the plain members and null
  // for seb_version, seb_path, os_version and script_output; no member is left out.
  const Result<std::string> json = serialize_system_info(SystemInfo{});
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json,
            R"({"total_memory":0,"used_memory":0,"os_name":"","cpus":[],"disks":[],"seb_version":null,)"
            R"("seb_path":null,"os_version":null,"screen_width":0,"screen_height":0,"script_output":null})");
}

TEST(SystemInfoJson, ScriptOutputNullEmptyAndInOrder) {
  SystemInfo info;
  info.script_output = std::vector<std::string>{};
  // An engaged but empty vector prints [], unlike the null written for an unset one.
  EXPECT_NE(serialize_system_info(info)->find(R"("script_output":[]})"), std::string::npos);
  info.script_output = std::vector<std::string>{"first", "second"};
  EXPECT_NE(serialize_system_info(info)->find(R"("script_output":["first","second"]})"), std::string::npos);
}

TEST(SystemInfoJson, FullUnsignedRange) {
  SystemInfo info;
  // The uint64 maximum must come out as all 20 digits, which a number routed through double could
  // not keep.
  info.total_memory = std::numeric_limits<std::uint64_t>::max();
  info.disks = {{"", "/", std::numeric_limits<std::uint64_t>::max(), 0, false, "ext4"}};
  const std::string json = *serialize_system_info(info);
  EXPECT_NE(json.find(R"({"total_memory":18446744073709551615,)"), std::string::npos);
  EXPECT_NE(json.find(R"("total_space":18446744073709551615,"available_space":0,)"), std::string::npos);
}

TEST(SystemInfoJson, NonFiniteUsageIsNull) {
  // NaN and both infinities have no JSON number form, so each is written as null.
  for (const float usage :
       {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    std::string out;
    ASSERT_TRUE(serialize_cpu_info(out, {"b", 1, usage, "v", "CPU 1"}).ok());
    EXPECT_EQ(out, R"({"brand":"b","frequency":1,"usage":null,"vendor_id":"v","name":"CPU 1"})");
  }
}

TEST(SystemInfoJson, UsageTakesTheFloatRule) {
  const struct {
    float usage;
    const char* text;
  } cases[] = {{100.0f, "100.0"}, {1.0f / 3.0f, "0.33333334"}, {-0.0f, "-0.0"}, {1e-7f, "1e-7"}};
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(serialize_cpu_info(out, {"", 0, c.usage, "", ""}).ok());
    EXPECT_NE(out.find(std::string("\"usage\":") + c.text + ","), std::string::npos) << out;
  }
}

TEST(SystemInfoJson, TextEscaping) {
  const struct {
    std::string label;
    std::string json;
  } cases[] = {
      {"a\"b\\c\td\x01"
       "e",
       R"("a\"b\\c\td\u0001e")"},
      {"\x1f", R"("\u001f")"},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {"a/b\x7f", "\"a/b\x7f\""},
      {"\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80", "\"\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80\""},
      {"</script><script>alert(1)</script>", R"("</script><script>alert(1)</script>")"},
  };
  // Each label goes in as the disk name, so the rest of the entry is fixed text around it.
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(serialize_disk_info(out, {c.label, "/", 0, 0, false, ""}).ok());
    EXPECT_EQ(out, R"({"name":)" + c.json + R"(,"mount_point":"/","total_space":0,"available_space":0,)" +
                       R"("is_removable":false,"file_system":""})");
  }
}

TEST(SystemInfoJson, HostileTextsReadBackUnchanged) {
  SystemInfo info = full_record();
  // The text holds a quote, brace and bracket that would close the object if left unescaped, plus
  // control bytes and DEL.
  info.os_version = "\"}],\"x\":1,\\\x01\x1f\x7f\n";
  info.disks[0].name = "\xc3\xa9\"\\";
  const Result<std::string> json = serialize_system_info(info);
  ASSERT_TRUE(json.ok());
  const nlohmann::json parsed = nlohmann::json::parse(*json);
  // Eleven members means the injected "x" key did not become a member of its own.
  EXPECT_EQ(parsed.size(), 11u);
  EXPECT_EQ(parsed["os_version"], *info.os_version);
  EXPECT_EQ(parsed["disks"][0]["name"], info.disks[0].name);
  // The 12.5 usage reads back as the same float.
  EXPECT_EQ(parsed["cpus"][0]["usage"].get<float>(), 12.5f);
}

TEST(SystemInfoJson, ListsWriteTheirMemberName) {
  std::string out;
  ASSERT_TRUE(serialize_cpu_list(out, {}).ok());
  ASSERT_TRUE(serialize_disk_list(out, {}).ok());
  // List writers emit the member name with the array and add no comma before or after, so
  // back-to-back calls run together.
  EXPECT_EQ(out, R"("cpus":[]"disks":[])");
}

}  // namespace
}  // namespace qc
