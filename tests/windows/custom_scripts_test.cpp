// Check scripts whose names are not ASCII: found beside the executable and run through bash (the
// fake one beside this test), the name surviving every conversion between UTF-8 and UTF-16.
#include "check/custom_scripts.h"

#include <windows.h>

#include <fstream>

#include <gtest/gtest.h>

#include "check/step_services.h"
#include "platform/windows/module_path.h"

namespace qc {
namespace {

namespace fs = std::filesystem;

// One test only: the folder is shared, and ctest runs tests side by side.
class ScriptsFolder : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder_); }
  void TearDown() override { fs::remove_all(folder_); }
  const fs::path folder_ = executable_path()->parent_path() / L"custom_scripts";
};

TEST_F(ScriptsFolder, NonAsciiNamesAreFoundAndRunAndNamedInUtf8) {
  const struct {
    std::string utf8_name;
    std::wstring wide_name;
  } cases[] = {
      {"prüfung.sh", L"prüfung.sh"},
      {"проверка.bash", L"проверка.bash"},
      {"試験 ✓.sh", L"試験 ✓.sh"},
  };
  for (const auto& c : cases) {
    std::ofstream(folder_ / c.wide_name, std::ios::binary) << "echo " << c.utf8_name;
    auto output = run_custom_script(c.utf8_name, system_step_services());
    ASSERT_TRUE(output.ok()) << c.utf8_name << ": " << output.error();
    EXPECT_EQ(*output, "echo " + c.utf8_name);
  }

  auto missing = run_custom_script("fehlt-ä.sh", system_step_services());
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().starts_with("Script not found at \"")) << missing.error();
  EXPECT_TRUE(missing.error().ends_with("\\\\custom_scripts\\\\fehlt-ä.sh\"")) << missing.error();
}

}  // namespace
}  // namespace qc
