/*
 * Checks read_os_version_parts against a private registry key under HKEY_CURRENT_USER. For each
 * case, write() stores a CurrentBuildNumber string, a CurrentMajorVersionNumber DWORD, either, or
 * neither. The key name carries the process id, and both SetUp and TearDown delete the whole tree,
 * so values from an earlier run never leak into a case. The table shows when the build number
 * decides the major version and how unusual build strings come back.
 */
#include "platform/windows/os_version.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

// A key of the test's own under HKEY_CURRENT_USER, removed afterwards.
class VersionKey : public ::testing::Test {
 protected:
  // The process id in the name keeps two concurrent runs from writing the same key.
  const std::wstring path = L"Software\\QuorvelCheckerTests\\CurrentVersion-" + std::to_wstring(GetCurrentProcessId());

  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }

  void write(const std::optional<std::wstring>& build, const std::optional<DWORD>& major) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Both values are deleted first, so a case that leaves one out does not see the previous
    // case's value.
    RegDeleteValueW(key, L"CurrentBuildNumber");
    RegDeleteValueW(key, L"CurrentMajorVersionNumber");
    if (build) {
      // Written with its terminating zero, as Windows stores REG_SZ.
      RegSetValueExW(key, L"CurrentBuildNumber", 0, REG_SZ, reinterpret_cast<const BYTE*>(build->c_str()),
                     static_cast<DWORD>((build->size() + 1) * sizeof(wchar_t)));
    }
    if (major) {
      RegSetValueExW(key, L"CurrentMajorVersionNumber", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*major),
                     sizeof(DWORD));
    }
    RegCloseKey(key);
  }
};

TEST_F(VersionKey, MajorComesFromTheBuildNumberAboveWindows10) {
  struct Case {
    std::optional<std::wstring> build;
    std::optional<DWORD> major;
    std::string expected_major;
    std::string expected_build;
  };
  const std::wstring long_build(1500, L'7');  // 3000 bytes: beyond the first read's buffer
  // As the rows expect: a build that reads as a number of 22000 or more gives major "11".
  // Otherwise the stored major is used, or "0" when none is stored. A leading blank, a trailing
  // blank, two signs, or a value beyond 32 bits means the build is not a number.
  const Case cases[] = {
      {L"22631", 10, "11", "22631"},
      {L"22000", 10, "11", "22000"},
      {L"21999", 10, "10", "21999"},
      {L"19045", 10, "10", "19045"},
      {L"+22631", 10, "11", "+22631"},
      {L" 22631", 10, "10", " 22631"},   // a blank makes it no number
      {L"22631 ", 10, "10", "22631 "},
      {L"++22631", 10, "10", "++22631"},
      {L"4294967296", 10, "10", "4294967296"},  // beyond 32 bits
      {L"4294967295", 10, "11", "4294967295"},
      {std::wstring(L"22631\0\0", 7), 10, "11", "22631"},  // trailing zeros are dropped
      {L"22631", std::nullopt, "11", "22631"},
      {L"19045", std::nullopt, "0", "19045"},
      {std::nullopt, 10, "10", ""},
      {std::nullopt, std::nullopt, "0", ""},
      {long_build, 10, "10", std::string(1500, '7')},
      {std::wstring{L'2', L'\xD800', L'2'}, 6, "6", "2\xEF\xBF\xBD" "2"},
  };
  for (const auto& c : cases) {
    write(c.build, c.major);
    // Every case reads the same key, which write() has just refilled.
    const OsVersionParts parts = read_os_version_parts(HKEY_CURRENT_USER, path);
    EXPECT_EQ(parts.major, c.expected_major) << c.expected_build;
    EXPECT_EQ(parts.build, c.expected_build);
  }
}

// No write() runs here and SetUp has deleted the key, so opening it fails.
TEST_F(VersionKey, AKeyThatCannotBeOpenedGivesZeroAndNoBuild) {
  const OsVersionParts parts = read_os_version_parts(HKEY_CURRENT_USER, path);
  EXPECT_EQ(parts.major, "0");
  EXPECT_EQ(parts.build, "");
}

// Wine 8 plays Windows 7 by default: build 7601 and no CurrentMajorVersionNumber, so "0 (7601)".
TEST(OsVersion, TheSystemKeyHoldsABuildNumber) {
  // The real system key differs per machine, so the test only checks that its build parses as a
  // number.
  const OsVersionParts parts = read_os_version_parts(HKEY_LOCAL_MACHINE, kCurrentVersionKey);
  EXPECT_TRUE(parse_build_number(parts.build).has_value()) << parts.build;
}

}  // namespace
}  // namespace qc
