/*
 * Checks how a custom script is found, run and reported. run_custom_script accepts only a plain
 * file name, picks powershell or bash by extension, and runs the file from the resource folder's
 * custom_scripts, returning its output or error text. run_custom_scripts logs around each script
 * and turns results into messages. Most tests use fake folders and a fake process runner that
 * records each call and replays captured replies in order; two run real bash. quoted_text gives
 * the escaped path used in the not-found message.
 */
#include <gtest/gtest.h>

#include "core/quoted_text.h"

#include <cstdlib>
#include <fstream>

#include "check/custom_scripts.h"
#include "fakes.h"
#include "support/recording_emitter.h"

namespace qc {
namespace {

using testing::exited;
using testing::FakeFolders;
using testing::FakeProcessRunner;
using testing::RecordingEmitter;
using testing::ScratchFolder;

constexpr const char* kProblem = "There was a problem running a check: ";

// Builds a script with only a title and a Linux file name; the other platform fields stay empty.
CustomScript script(std::string title, std::optional<std::string> linux_name) {
  return CustomScript{std::move(title), "d", std::nullopt, std::nullopt, std::move(linux_name)};
}

// A resource folder with custom_scripts holding the named (empty) files.
struct ScriptFolder {
  ScratchFolder scratch;
  FakeFolders folders;
  FakeProcessRunner processes;
  // Declared after processes and folders, since it is built from them; the HTTP client and file
  // store are the real ones.
  StepServices services{processes, folders, system_http_client(), system_file_store()};

  // Creates custom_scripts with the given empty files and makes the scratch folder the resource
  // folder.
  explicit ScriptFolder(std::initializer_list<const char*> files) {
    std::filesystem::create_directories(scratch.path() / "custom_scripts");
    for (const auto* file : files) std::ofstream(scratch.path() / "custom_scripts" / file) << "";
    folders.resource = scratch.path();
  }
  std::string script_path(const char* name) const {
    return (scratch.path() / "custom_scripts" / name).string();
  }
};

// Bad names fail before the resource folder is asked for and before any process starts.
TEST(RunCustomScript, NamesThatAreNotPlainFileNamesTouchNothing) {
  ScriptFolder f({"ok.sh"});
  for (const auto* name : {"", ".", "..", "../ok.sh", "a/b.sh", "a\\b.sh", "C:x.sh", "/etc/passwd"}) {
    const auto result = run_custom_script(name, f.services);
    ASSERT_FALSE(result) << name;
    EXPECT_EQ(result.error(), "The script name must be a plain file name inside custom_scripts") << name;
  }
  EXPECT_EQ(f.folders.resource_asks, 0);
  EXPECT_TRUE(f.processes.calls.empty());
}

// Only exact lower-case .ps1, .sh and .bash are run. A name that is nothing but .sh has no
// extension, while ..sh counts as .sh. The four replies are used, in order, by the four names that
// run.
TEST(RunCustomScript, ExtensionsPickTheProgramCaseSensitively) {
  ScriptFolder f({"a.ps1", "b.sh", "c.bash", "d.PS1", ".sh", "e.txt", "noext", "..sh"});
  f.processes.captured_replies = {exited(0, "ps"), exited(0, "sh"), exited(0, "bash"), exited(0, "dots")};
  EXPECT_EQ(*run_custom_script("a.ps1", f.services), "ps");
  EXPECT_EQ(*run_custom_script("b.sh", f.services), "sh");
  EXPECT_EQ(*run_custom_script("c.bash", f.services), "bash");
  EXPECT_EQ(*run_custom_script("..sh", f.services), "dots");
  for (const auto* name : {"d.PS1", ".sh", "e.txt", "noext"}) {
    const auto result = run_custom_script(name, f.services);
    ASSERT_FALSE(result) << name;
    EXPECT_EQ(result.error(), "Unsupported script extension") << name;
  }
  ASSERT_EQ(f.processes.calls.size(), 4u);
  // PowerShell runs the file with no profile and execution policy Bypass in a hidden console; bash
  // just gets the path.
  EXPECT_EQ(f.processes.calls[0].program, "powershell");
  EXPECT_EQ(f.processes.calls[0].arguments,
            (std::vector<std::string>{"-NoProfile", "-ExecutionPolicy", "Bypass", "-File",
                                      f.script_path("a.ps1")}));
  EXPECT_TRUE(f.processes.calls[0].options.hidden_console);
  EXPECT_EQ(f.processes.calls[1].program, "bash");
  EXPECT_EQ(f.processes.calls[1].arguments, (std::vector<std::string>{f.script_path("b.sh")}));
  EXPECT_FALSE(f.processes.calls[1].options.hidden_console);
}

// Exit 0 returns stdout as it is. Any other exit returns stderr, untrimmed and even when empty,
// and drops stdout. Bytes that are not UTF-8 become the replacement character. A process that
// cannot start gives "Execution failed: " and its error.
TEST(RunCustomScript, OutputsAndErrorsAreKeptUntrimmedAndRepaired) {
  ScriptFolder f({"x.sh"});
  f.processes.captured_replies = {exited(0, " line\n"), exited(2, "out", " why\n"), exited(1, "", ""),
                                  exited(0, "a\xFF")};
  EXPECT_EQ(*run_custom_script("x.sh", f.services), " line\n");
  EXPECT_EQ(run_custom_script("x.sh", f.services).error(), " why\n");
  EXPECT_EQ(run_custom_script("x.sh", f.services).error(), "");
  EXPECT_EQ(*run_custom_script("x.sh", f.services), "a\xEF\xBF\xBD");
  f.processes.captured_replies = {Error{"program not found"}};
  EXPECT_EQ(run_custom_script("x.sh", f.services).error(), "Execution failed: program not found");
}

TEST(RunCustomScript, MissingScriptNamesThePathInQuotedForm) {
  ScriptFolder f({});
  const auto odd = f.scratch.path() / "a\\b\"c\td\x01";
  std::filesystem::create_directories(odd);
  f.folders.resource = odd;
  const auto result = run_custom_script("gone.sh", f.services);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Script not found at \"" + f.scratch.path().string() +
                                "/a\\\\b\\\"c\\td\\u{1}/custom_scripts/gone.sh\"");
  // A POSIX name is bytes: a surrogate's three bytes in it are no character and show as bytes.
  const auto surrogate = f.scratch.path() / "prog\xED\xA0\x80ram";
  std::filesystem::create_directories(surrogate);
  f.folders.resource = surrogate;
  EXPECT_EQ(run_custom_script("gone.sh", f.services).error(),
            "Script not found at \"" + f.scratch.path().string() +
                "/prog\\xed\\xa0\\x80ram/custom_scripts/gone.sh\"");
  // An error from the folder lookup is returned unchanged.
  f.folders.resource = Error{"resource folder unknown"};
  EXPECT_EQ(run_custom_script("gone.sh", f.services).error(), "resource folder unknown");
}

TEST(QuotedPathText, EscapesLikeADebugString) {
  const struct {
    std::string path;
    std::string quoted;
  } cases[] = {
      {R"(C:\x\y.ps1)", R"("C:\\x\\y.ps1")"},
      {std::string("a\nb\rc\0d", 7), "\"a\\nb\\rc\\0d\""},
      {"caf\xC3\xA9 \xF0\x9F\x94\x8D", "\"caf\xC3\xA9 \xF0\x9F\x94\x8D\""},
      {"\x7F\xC2\xAD\xE2\x80\x8B", "\"\\u{7f}\\u{ad}\\u{200b}\""},
      {"bad\xFF", "\"bad\\xff\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted_text(c.path), c.quoted);
}

// Every script logs a start and a finish line, whether it ran, failed or was skipped. Results keep
// their order: the output, the problem text with the error, or the no-check line for a missing
// Linux name. An empty error leaves just the prefix and " ❗". Only one.sh and three.sh reach the
// runner, so two replies suffice.
TEST(RunCustomScripts, LogsTwoLinesPerScriptAndKeepsGoing) {
  ScriptFolder f({"one.sh", "three.sh"});
  f.processes.captured_replies = {exited(0, "first\n"), exited(1, "", "")};
  RecordingEmitter app;
  const auto results = run_custom_scripts(
      app,
      {script("One", "one.sh"), script("Two", "../two.sh"), script("Three", "three.sh"), script("Four", {})},
      &CustomScript::linux, f.services);
  EXPECT_EQ(results,
            (std::vector<std::string>{
                "first\n",
                std::string(kProblem) + "The script name must be a plain file name inside custom_scripts ❗",
                std::string(kProblem) + " ❗",
                "No check available for your computer type. 🖥️",
            }));
  EXPECT_EQ(app.log_lines(), (std::vector<std::string>{
                                 "Running a special check: One 🔍",
                                 "Finished running: One ✅",
                                 "Running a special check: Two 🔍",
                                 "Finished running: Two ✅",
                                 "Running a special check: Three 🔍",
                                 "Finished running: Three ✅",
                                 "Running a special check: Four 🔍",
                                 "Finished running: Four ✅",
                             }));
  EXPECT_TRUE(run_custom_scripts(app, {}, &CustomScript::linux, f.services).empty());
  // On this platform the default field is the Linux one.
  EXPECT_EQ(kPlatformScriptField, &CustomScript::linux);
}

// hello.sh gets no input line, so $nothing is empty and the output is "hi \n". fail.bash exits 4,
// so its stderr becomes the problem and its stdout is dropped.
TEST(RunCustomScripts, RealBashRunsTheScript) {
  ScriptFolder f({});
  std::ofstream(f.scratch.path() / "custom_scripts" / "hello.sh")
      << "read -r nothing; echo \"hi $nothing\"\n";
  std::ofstream(f.scratch.path() / "custom_scripts" / "fail.bash")
      << "echo out; echo 'no disk' >&2; exit 4\n";
  const StepServices real{system_process_runner(), f.folders, system_http_client(), system_file_store()};
  RecordingEmitter app;
  const auto results = run_custom_scripts(app, {script("Hello", "hello.sh"), script("Fail", "fail.bash")},
                                          &CustomScript::linux, real);
  EXPECT_EQ(results, (std::vector<std::string>{"hi \n", std::string(kProblem) + "no disk\n ❗"}));
}

// PATH points at the scratch folder, which holds no bash, so starting it fails. PATH is restored
// right after the call so later tests find their programs.
TEST(RunCustomScripts, BashNotInstalled) {
  ScriptFolder f({"x.sh"});
  const StepServices real{system_process_runner(), f.folders, system_http_client(), system_file_store()};
  const std::string saved_path = std::getenv("PATH");
  ::setenv("PATH", f.scratch.path().c_str(), 1);
  RecordingEmitter app;
  const auto results = run_custom_scripts(app, {script("X", "x.sh")}, &CustomScript::linux, real);
  ::setenv("PATH", saved_path.c_str(), 1);
  EXPECT_EQ(results,
            (std::vector<std::string>{std::string(kProblem) + "Execution failed: program not found ❗"}));
}

}  // namespace
}  // namespace qc
