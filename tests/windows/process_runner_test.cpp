/*
 * Tests program lookup, command-line quoting and the process runner. It uses fake bash.exe and
 * powershell.exe programs beside the test executable, and the test executable itself. When
 * QC_JOB_ROLE is set, a static initializer turns this executable into a helper process through
 * play_role instead of running tests. That lets the job test build a chain of program, child and
 * grandchild, and then kill the program from outside. Environment variables such as QC_JOB_ROLE,
 * QC_JOB_IDS and QC_FAKE_RECORD are set just around one start and cleared afterwards. Child
 * processes read them from the environment they inherit, so clearing them keeps them from reaching
 * later starts.
 */
#include "platform/process_runner.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/program_lookup.h"
#include "platform/windows/command_line.h"
#include "platform/windows/module_path.h"
#include "platform/windows/path_variable.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#include "test_folder.h"

namespace qc {
namespace {

// The fake programs sit in the folder of the running executable.
std::filesystem::path test_folder() { return executable_path()->parent_path(); }

std::wstring environment_variable(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  // An unset variable gives length 0. A value of MAX_PATH units or more does not fit, and the call
  // then reports the size it needs. Both cases come back empty.
  return length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// This executable again, outside of any job of ours, playing `role` (see play_role).
UniqueHandle start_self(const wchar_t* role) {
  const auto self = *executable_path();
  // The executable is started with no arguments; the role travels only through the environment.
  std::wstring command_line = windows_command_line(self.native(), {});
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  SetEnvironmentVariableW(L"QC_JOB_ROLE", role);
  // Handles are not inherited, and the null environment pointer gives the child this process's
  // environment, including the QC_JOB_ROLE set just above.
  const bool started = CreateProcessW(self.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &info);
  // Cleared right away so that neither the test process nor its later starts carry the role.
  SetEnvironmentVariableW(L"QC_JOB_ROLE", nullptr);
  if (!started) return {};
  // Only the process handle is needed, for waiting and terminating, so the thread handle is closed
  // here.
  CloseHandle(info.hThread);
  return UniqueHandle(info.hProcess);
}

// The roles the job test starts this executable in, named by QC_JOB_ROLE: "captured" and "inherited"
// run a "child" the way a check and the installation do; the child starts a "grandchild", writes both
// ids to the file that QC_JOB_IDS names, and waits for ever, as the grandchild does.
[[noreturn]] void play_role(const std::wstring& role) {
  if (role == L"captured" || role == L"inherited") {
    // The copy the runner starts inherits this value and so plays "child", which starts the
    // grandchild.
    SetEnvironmentVariableW(L"QC_JOB_ROLE", L"child");
    const auto self = *executable_path();
    // This process is the program the job test kills while the child started by one of these calls
    // is still running.
    if (role == L"captured") {
      (void)system_process_runner().run_captured(self, {}, {});
    } else {
      (void)system_process_runner().run_inherited(self, {});
    }
  } else if (role == L"child") {
    const UniqueHandle grandchild = start_self(L"grandchild");
    const std::filesystem::path ids = environment_variable(L"QC_JOB_IDS");
    // The ids are written under a ".part" name and then moved over the final name. The test polls
    // for the final file, so it never reads half-written ids.
    const std::filesystem::path part = ids.native() + L".part";
    std::ofstream(part) << GetCurrentProcessId() << ' ' << GetProcessId(grandchild.get());
    MoveFileExW(part.c_str(), ids.c_str(), MOVEFILE_REPLACE_EXISTING);
    // Child and grandchild wait until something ends them: the job of the program or the test's
    // TerminateProcess.
    Sleep(INFINITE);
  } else {
    Sleep(INFINITE);
  }
  // Reached only if the runner call returns; it ends the process without starting any tests.
  ExitProcess(0);
}

// Before the tests start: a copy started in a role plays it instead.
[[maybe_unused]] const bool kRunsTests = [] {
  const std::wstring role = environment_variable(L"QC_JOB_ROLE");
  if (!role.empty()) play_role(role);
  return true;
}();

// The fakes' "args" mode: each argument as length, colon, bytes.
std::string framed(const std::vector<std::string>& arguments) {
  std::string text;
  // For example, {"ab", ""} gives "2:ab0:", so empty arguments and arguments holding colons stay
  // distinguishable.
  for (const auto& argument : arguments) text += std::to_string(argument.size()) + ":" + argument;
  return text;
}

TEST(ProgramLookup, BareNamesFindTheFakesBesideTheExecutableFirst) {
  const auto folders = program_search_folders();
  ASSERT_GE(folders.size(), 3u);
  // The expected order is the executable's folder, then the system folder, then the Windows
  // folder, then any others.
  EXPECT_EQ(folders[0], test_folder());
  wchar_t system[MAX_PATH] = {}, windows[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  GetWindowsDirectoryW(windows, MAX_PATH);
  EXPECT_EQ(folders[1], std::filesystem::path(system));
  EXPECT_EQ(folders[2], std::filesystem::path(windows));

  // Wine has a powershell.exe of its own in the system folder; the executable's folder comes first.
  EXPECT_EQ(find_program("powershell", folders), test_folder() / "powershell.exe");
  EXPECT_EQ(find_program("bash", folders), test_folder() / "bash.exe");
  EXPECT_EQ(find_program("no-such-program", folders), std::nullopt);
  // A folder holding "bash.exe" as a folder is passed over.
  testing::TestFolder shadow;
  std::filesystem::create_directory(shadow.path() / "bash.exe");
  // The shadow folder comes first in the list, but its bash.exe is a directory, so lookup moves on
  // to the next folder.
  EXPECT_EQ(find_program("bash", {shadow.path(), test_folder()}), test_folder() / "bash.exe");
}

TEST(ProgramLookup, PathFoldersSplitOutsideQuotes) {
  using Folders = std::vector<std::filesystem::path>;
  // An empty variable gives no folders. A quoted segment keeps its semicolon and loses its quotes,
  // and empty segments between or after semicolons are dropped.
  EXPECT_EQ(split_path_variable(L""), Folders{});
  EXPECT_EQ(split_path_variable(L"C:\\Windows;\"C:\\Tools;x\";;D:\\bin;"),
            (Folders{L"C:\\Windows", L"C:\\Tools;x", L"D:\\bin"}));
}

TEST(ProcessRunner, ArgumentsArriveAsTheyWereGiven) {
  // Each argument exercises one quoting rule: empty text, a blank, a tab, embedded quotes, a
  // trailing backslash, backslashes before a quote, newlines, and non-ASCII UTF-8.
  const std::vector<std::string> arguments = {
      "-NoProfile",
      "",
      "two words",
      "tab\there",
      "say \"hi\"",
      "C:\\Program Files\\",  // a trailing backslash before the closing quote
      "back\\\\\"slash",
      "\n            if (Test-Path \"C:\\Program Files\\SafeExamBrowser\\Application\\SafeExamBrowser.exe\") {\n"
      "                return \"$version|C:\\x\"\n            }\n            ",
      "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x94\x8D",
  };
  std::vector<std::string> with_mode = {"args"};
  with_mode.insert(with_mode.end(), arguments.begin(), arguments.end());
  // "args" goes first so the fake echoes only the remaining arguments, framed.
  auto result = system_process_runner().run_captured("powershell", with_mode, {.hidden_console = true});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->exit_code, 0);
  // Comparing framed text catches any argument that was merged, split or altered on the way.
  EXPECT_EQ(result->standard_output, framed(arguments));
}

TEST(ProcessRunner, CapturesBothStreamsWholeWithEmptyInputAndTheExitCode) {
  auto& runner = system_process_runner();
  auto name = runner.run_captured("bash", {"name"}, {});
  ASSERT_TRUE(name.ok()) << name.error();
  // The bare name "bash" must have resolved to bash.exe beside the executable.
  EXPECT_EQ(name->standard_output, "bash.exe");

  auto input = runner.run_captured("bash", {"stdin"}, {});
  ASSERT_TRUE(input.ok()) << input.error();
  // The runner gives the child empty input; the fake's stdin mode answers with the output expected
  // here.
  EXPECT_EQ(input->standard_output, "0");

  // 4 MiB on each stream, written in turns.
  auto flood = runner.run_captured("powershell", {"flood", "1024"}, {.hidden_console = true});
  ASSERT_TRUE(flood.ok()) << flood.error();
  EXPECT_EQ(flood->standard_output, std::string(4096u * 1024u, 'o'));
  EXPECT_EQ(flood->standard_error, std::string(4096u * 1024u, 'e'));

  auto failed = runner.run_captured("bash", {"exit", "3"}, {});
  ASSERT_TRUE(failed.ok()) << failed.error();
  // A nonzero exit code is still an ok result; only failing to start counts as an error.
  EXPECT_EQ(failed->exit_code, 3);
  EXPECT_EQ(failed->standard_output, "out\n");
  EXPECT_EQ(failed->standard_error, "err\n");
}

TEST(ProcessRunner, ReportsProgramsThatCannotStart) {
  auto missing = system_process_runner().run_captured("no-such-program", {}, {});
  ASSERT_FALSE(missing.ok());
  // A bare name found in no search folder gives exactly this error text.
  EXPECT_EQ(missing.error(), "program not found");

  auto no_file = system_process_runner().run_inherited(test_folder() / "absent" / "setup.exe", {"/S"});
  ASSERT_FALSE(no_file.ok());
  // The folder itself is missing, and the error text ends with the operating system's code for
  // that.
  EXPECT_TRUE(no_file.error().ends_with(" (os error 3)")) << no_file.error();
}

TEST(ProcessRunner, InheritedRunQuotesThePathAndGivesTheExitCode) {
  testing::TestFolder folder;
  // A setup program in a folder with a blank, as the temporary folder of "C:\Users\Jane Doe" is.
  const auto setup = folder.path() / "with blank" / "setup.exe";
  std::filesystem::create_directory(setup.parent_path());
  // The fake bash is copied as setup.exe into a folder whose name has a blank. QC_FAKE_RECORD
  // makes the fake write the command line it received.
  std::filesystem::copy_file(test_folder() / "bash.exe", setup);
  const auto record = folder.path() / "command-line.txt";
  SetEnvironmentVariableW(L"QC_FAKE_RECORD", record.c_str());
  auto status = system_process_runner().run_inherited(setup, {"exit", "7"});
  auto silent = system_process_runner().run_inherited(setup, {"/S"});
  SetEnvironmentVariableW(L"QC_FAKE_RECORD", nullptr);

  ASSERT_TRUE(status.ok()) << status.error();
  // run_inherited gives the child's exit code directly.
  EXPECT_EQ(*status, 7);
  ASSERT_TRUE(silent.ok()) << silent.error();
  EXPECT_EQ(*silent, 0);
  std::ifstream file(record, std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string expected(1, '"');
  expected += utf8_from_wide(setup.native());
  expected += "\" /S";
  // The record holds the /S run's line: the path in quotes, then the argument with no quotes.
  EXPECT_EQ(line, expected);
}

TEST(ProcessJob, CapturedChildrenEndWithTheProgramThatRanThemAndTheSetupProgramStays) {
  const struct {
    const wchar_t* role;
    bool children_end;
  } cases[] = {{L"captured", true}, {L"inherited", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8_from_wide(c.role));
    testing::TestFolder folder;
    const auto ids_file = folder.path() / "ids";
    SetEnvironmentVariableW(L"QC_JOB_IDS", ids_file.c_str());
    const UniqueHandle program = start_self(c.role);
    SetEnvironmentVariableW(L"QC_JOB_IDS", nullptr);
    ASSERT_TRUE(program);
    // Polls for up to 600 * 50 ms = 30 s for the ids file to appear.
    for (int tries = 0; tries < 600 && !std::filesystem::exists(ids_file); ++tries) Sleep(50);
    std::ifstream ids(ids_file);
    DWORD child_id = 0, grandchild_id = 0;
    ASSERT_TRUE(ids >> child_id >> grandchild_id) << "the child never reported";
    // The handles are opened before the program is killed. Holding an open handle keeps these
    // process objects, and so their ids, bound to these processes.
    const UniqueHandle child(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, child_id));
    const UniqueHandle grandchild(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, grandchild_id));
    ASSERT_TRUE(child && grandchild);

    // The hardest end: no code of the program runs any more.
    TerminateProcess(program.get(), 1);
    ASSERT_EQ(WaitForSingleObject(program.get(), 10000), WAIT_OBJECT_0);
    // A child that must survive only has to still be running after 500 ms; a child that must end
    // gets up to 10 s.
    const DWORD wait = c.children_end ? 10000 : 500;
    const DWORD expected = c.children_end ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    EXPECT_EQ(WaitForSingleObject(child.get(), wait), expected);
    EXPECT_EQ(WaitForSingleObject(grandchild.get(), wait), expected);
    // Cleanup in both cases; in the inherited case the child and grandchild are still running.
    TerminateProcess(child.get(), 1);
    TerminateProcess(grandchild.get(), 1);
  }
}

TEST(CommandLine, QuotesOnlyWhereTheParserNeedsIt) {
  struct Case {
    std::vector<std::wstring> arguments;
    std::wstring line;
  };
  // The program path is always quoted. An argument is quoted only when it is empty or holds a
  // blank or a quote, and backslashes are doubled only before a quote. For example, x\"y becomes
  // x\\\"y: the backslash is doubled, one more backslash escapes the quote, and the whole argument
  // is quoted.
  const Case cases[] = {
      {{}, LR"("C:\p.exe")"},
      {{L"/S"}, LR"("C:\p.exe" /S)"},
      {{L""}, LR"("C:\p.exe" "")"},
      {{L"a b", L"c"}, LR"("C:\p.exe" "a b" c)"},
      {{L"a\\b"}, LR"("C:\p.exe" a\b)"},
      {{L"a b\\"}, LR"("C:\p.exe" "a b\\")"},
      {{L"say \"hi\""}, LR"("C:\p.exe" "say \"hi\"")"},
      {{L"x\\\"y"}, LR"("C:\p.exe" "x\\\"y")"},
  };
  for (const auto& c : cases) EXPECT_EQ(windows_command_line(L"C:\\p.exe", c.arguments), c.line);
}

}  // namespace
}  // namespace qc
