// Check scripts whose names are not ASCII: found beside the executable and run through bash (the
// fake one beside this test), the name surviving every conversion between UTF-8 and UTF-16.
#include "check/custom_scripts.h"

#include <windows.h>

#include <fstream>

#include <gtest/gtest.h>

#include "check/step_services.h"
#include "platform/windows/module_path.h"
#include "platform/windows/wide_text.h"
#include "support/recording_emitter.h"
#include "test_folder.h"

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

// The program's folder, as the step asks for it, put where the test wants it.
class ProgramFolderAt : public Folders {
 public:
  explicit ProgramFolderAt(fs::path folder) : folder_(std::move(folder)) {}
  Result<fs::path> resource_folder() override { return folder_; }
  Result<fs::path> temporary_folder() override { return system_folders().temporary_folder(); }

 private:
  fs::path folder_;
};

// Windows lets a folder name hold any UTF-16 units; Wine cannot create such a folder (its names are
// UTF-8 underneath), so the script in it is missing, which is the case that names the path.
TEST(CustomScriptsOnWindows, AnUnpairedSurrogateInTheProgramFolderIsNamedByItsCode) {
  testing::TestFolder folder;
  ProgramFolderAt folders(folder.path() / L"prog\xD800ram");
  const auto system = system_step_services();
  const StepServices services{system.processes, folders, system.http, system.files};
  testing::RecordingEmitter app;

  const auto results =
      run_custom_scripts(app, {CustomScript{"Gone", "d", "gone.sh", std::nullopt, std::nullopt}},
                         &CustomScript::windows, services);

  std::string shown;
  for (const char c : utf8_from_wide(folder.path().native())) shown += c == '\\' ? "\\\\" : std::string(1, c);
  EXPECT_EQ(results,
            std::vector<std::string>{"There was a problem running a check: Script not found at \"" + shown +
                                     "\\\\prog\\u{d800}ram\\\\custom_scripts\\\\gone.sh\" ❗"});
  EXPECT_EQ(app.log_lines(),
            (std::vector<std::string>{"Running a special check: Gone 🔍", "Finished running: Gone ✅"}));
}

}  // namespace
}  // namespace qc
