#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "fakes.h"
#include "platform/process_runner.h"
#include "platform/program_lookup.h"

namespace qc {
namespace {

using testing::ScratchFolder;

TEST(LinuxProcessRunner, CapturesBothLargeOutputsWithoutDeadlock) {
  // Each stream far beyond a pipe's buffer, written alternately.
  auto run = system_process_runner().run_captured(
      "bash", {"-c", "for i in $(seq 2000); do printf '%0100d\\n' 1; printf '%0100d\\n' 2 >&2; done; exit 7"},
      {});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 7);
  EXPECT_EQ(run->standard_output.size(), 2000u * 101);
  EXPECT_EQ(run->standard_error.size(), 2000u * 101);
}

TEST(LinuxProcessRunner, StandardInputIsEmpty) {
  auto run = system_process_runner().run_captured("cat", {}, {});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 0);
  EXPECT_EQ(run->standard_output, "");
}

TEST(LinuxProcessRunner, ErrorTexts) {
  auto missing = system_process_runner().run_captured("qc-no-such-program", {}, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "program not found");
  auto by_path = system_process_runner().run_inherited("/nonexistent/setup", {"/S"});
  ASSERT_FALSE(by_path);
  EXPECT_EQ(by_path.error(), "No such file or directory (os error 2)");
  auto signalled = system_process_runner().run_captured("bash", {"-c", "kill -9 $$"}, {});
  ASSERT_TRUE(signalled);
  EXPECT_NE(signalled->exit_code, 0);
}

TEST(LinuxProcessRunner, InheritedRunGivesTheExitCode) {
  auto run = system_process_runner().run_inherited("/bin/sh", {"-c", "exit 5"});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(*run, 5);
}

TEST(LinuxProcessRunner, ParallelRunsDoNotHoldEachOthersPipes) {
  // A child started by one thread must not keep another thread's pipe open: the quick run has to end
  // while the slow child, held on a named pipe, is still running.
  ScratchFolder scratch;
  const auto gate = scratch.path() / "gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  std::thread slow([&] { (void)system_process_runner().run_captured("bash", {"-c", "read line < \"$0\"", gate.string()}, {}); });
  auto quick = std::async(std::launch::async, [] {
    return system_process_runner().run_captured("bash", {"-c", "echo ok"}, {});
  });
  const bool quick_ended = quick.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  std::ofstream(gate) << "go\n";
  slow.join();
  ASSERT_TRUE(quick_ended);
  auto result = quick.get();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->standard_output, "ok\n");
}

TEST(LinuxProcessRunner, CapturedChildLeadsAGroupOfItsOwnAndTheSetupProgramStaysInOurs) {
  auto captured =
      system_process_runner().run_captured("bash", {"-c", "echo $$; cut -d' ' -f5 /proc/$$/stat"}, {});
  ASSERT_TRUE(captured) << captured.error();
  std::istringstream lines(captured->standard_output);
  pid_t child = 0, group = 0;
  ASSERT_TRUE(lines >> child >> group) << captured->standard_output;
  EXPECT_EQ(group, child);
  EXPECT_NE(group, ::getpgrp());

  const std::string ours = std::to_string(::getpgrp());
  auto inherited = system_process_runner().run_inherited(
      "bash", {"-c", "test \"$(cut -d' ' -f5 /proc/$$/stat)\" = " + ours});
  ASSERT_TRUE(inherited) << inherited.error();
  EXPECT_EQ(*inherited, 0);
}

// A script that starts a long sleep, writes its own id and the sleep's to the file named by its first
// argument, and waits for the sleep.
constexpr const char* kLingering =
    "sleep 100000 & echo \"$$ $!\" > \"$0.part\" && mv \"$0.part\" \"$0\"; wait";

std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Gone, or a zombie left for whoever adopted it to reap.
bool is_gone(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return true;
  return stat[name_end + 2] == 'Z' || stat[name_end + 2] == 'X';
}

bool gone_within_seconds(const std::vector<pid_t>& pids, int seconds) {
  for (int tries = 0; tries <= seconds * 20; ++tries) {
    bool gone = true;
    for (pid_t pid : pids) gone = gone && is_gone(pid);
    if (gone) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Starts the lingering script on a thread of its own, as a check does, and returns once it runs (or
// after half a minute).
void start_lingering(bool captured, const std::filesystem::path& ids) {
  std::thread([captured, ids] {
    auto& runner = system_process_runner();
    if (captured) {
      (void)runner.run_captured("bash", {"-c", kLingering, ids.string()}, {});
    } else {
      (void)runner.run_inherited("bash", {"-c", kLingering, ids.string()});
    }
  }).detach();
  for (int tries = 0; tries < 3000 && !std::filesystem::exists(ids); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The wait status of a forked copy of this test that runs `body`, which ends it. Not a death test:
// the setup program left running would hold the death test's pipe open.
int status_of_forked(const std::function<void()>& body) {
  std::fflush(nullptr);  // or the copy would write this test's output a second time
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(99);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(LinuxProcessRunner, TheProgramsEndTakesItsCapturedChildrenAlongButNotTheSetupProgram) {
  const struct {
    const char* name;
    bool captured;
    std::function<void()> end;
    std::function<bool(int)> ended;
    bool children_end;
  } cases[] = {
      {"exit", true, [] { std::exit(0); }, ::testing::ExitedWithCode(0), true},
      {"quick_exit", true, [] { std::quick_exit(0); }, ::testing::ExitedWithCode(0), true},
      {"SIGTERM", true,
       [] {
         ::kill(::getpid(), SIGTERM);
         for (;;) ::pause();
       },
       ::testing::KilledBySignal(SIGTERM), true},
      {"setup program at exit", false, [] { std::exit(0); }, ::testing::ExitedWithCode(0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const auto ids_file = scratch.path() / "ids";
    const int status = status_of_forked([&] {
      start_lingering(c.captured, ids_file);
      c.end();
    });
    EXPECT_TRUE(c.ended(status)) << status;
    std::istringstream words(read_text(ids_file));
    pid_t script = 0, sleep = 0;
    ASSERT_TRUE(words >> script >> sleep);
    EXPECT_EQ(gone_within_seconds({script, sleep}, c.children_end ? 5 : 1), c.children_end);
    ::kill(sleep, SIGKILL);
    ::kill(script, SIGKILL);
  }
}

TEST(LinuxProcessRunner, AScriptThatUsesTheTerminalFailsRatherThanStopsWhenTheProgramRunsFromOne) {
  for (const char* script : {"read line < /dev/tty", "stty sane < /dev/tty"}) {
    SCOPED_TRACE(script);
    std::fflush(nullptr);
    int terminal = -1;
    // The copy of this test runs with the pseudo-terminal as its controlling terminal.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Stopping is their default action; a test started in the background may have them ignored.
      ::signal(SIGTTIN, SIG_DFL);
      ::signal(SIGTTOU, SIG_DFL);
      auto run = system_process_runner().run_captured("bash", {"-c", script}, {});
      ::_exit(run && run->exit_code != 0 && !run->standard_error.empty() ? 0 : 1);
    }
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    std::optional<int> status;
    for (int tries = 0; tries < 600 && !status; ++tries) {
      char ignored[256];
      while (::read(terminal, ignored, sizeof ignored) > 0) {
      }
      int reaped = 0;
      if (::waitpid(child, &reaped, WNOHANG) == child) status = reaped;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!status) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    ::close(terminal);
    EXPECT_TRUE(status) << "the check never answered";
    if (status) {
      EXPECT_TRUE(::testing::ExitedWithCode(0)(*status)) << "the script did not fail: " << *status;
    }
  }
}

TEST(ProgramLookup, FirstExecutableFileInFolderOrder) {
  ScratchFolder scratch;
  const auto first = scratch.path() / "first";
  const auto second = scratch.path() / "second";
  std::filesystem::create_directories(first / "tool-dir");
  std::filesystem::create_directories(second);
  std::ofstream(first / "tool") << "";  // not executable
  std::ofstream(second / "tool") << "#!/bin/sh\n";
  std::filesystem::permissions(second / "tool", std::filesystem::perms::owner_all);
  EXPECT_EQ(find_program("tool", {first, second}), second / "tool");
  EXPECT_EQ(find_program("tool-dir", {first, second}), std::nullopt);
  EXPECT_EQ(find_program("bash", {first, second}), std::nullopt);
  const auto folders = program_search_folders();
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders.front(), std::filesystem::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace qc
