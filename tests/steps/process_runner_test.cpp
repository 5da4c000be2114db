#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
#include "support/process_watch.h"

namespace qc {
namespace {

using testing::read_text;
using testing::ScratchFolder;
using testing::within_seconds;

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
  std::thread slow([&] {
    (void)system_process_runner().run_captured("bash", {"-c", "read line < \"$0\"", gate.string()}, {});
  });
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

TEST(LinuxProcessRunner, CapturedChildRunsInASessionAndGroupOfItsOwnAndTheSetupProgramStaysInOurs) {
  auto captured = system_process_runner().run_captured("bash", {"-c", "cut -d' ' -f5,6 /proc/$$/stat"}, {});
  ASSERT_TRUE(captured) << captured.error();
  std::istringstream lines(captured->standard_output);
  pid_t group = 0, session = 0;
  ASSERT_TRUE(lines >> group >> session) << captured->standard_output;
  EXPECT_EQ(group, session);
  EXPECT_NE(group, ::getpgrp());
  EXPECT_NE(session, ::getsid(0));

  const std::string ours = std::to_string(::getpgrp());
  auto inherited = system_process_runner().run_inherited(
      "bash", {"-c", "test \"$(cut -d' ' -f5 /proc/$$/stat)\" = " + ours});
  ASSERT_TRUE(inherited) << inherited.error();
  EXPECT_EQ(*inherited, 0);
}

// Scripts that start a long sleep and write their own id and the sleep's to the file named by their
// first argument. This one waits for the sleep.
constexpr const char* kLingering =
    "sleep 100000 & echo \"$$ $!\" > \"$0.part\" && mv \"$0.part\" \"$0\"; wait";
// Ends at once, its sleep left running in the background.
constexpr const char* kLeavesABackgroundChild =
    "sleep 100000 >/dev/null 2>&1 & echo \"$$ $!\" > \"$0.part\" && mv \"$0.part\" \"$0\"";
// Closes its output first, so that reading it ends while the script runs on.
constexpr const char* kClosesItsOutput =
    "exec >&- 2>&-; sleep 100000 & echo \"$$ $!\" > \"$0.part\" && mv \"$0.part\" \"$0\"; wait";
// Ends at once, leaving a process whose main thread has ended while another thread runs on; once
// that is so, /proc reads the process as a zombie.
constexpr const char* kLeavesAProcessWithoutItsMainThread =
    "'" QC_MAIN_THREAD_EXITS_EXE
    "' >/dev/null 2>&1 & for i in $(seq 1000); do "
    "[ \"$(cut -d' ' -f3 /proc/$!/stat 2>/dev/null)\" = Z ] && break; sleep 0.01; done; "
    "echo \"$$ $!\" > \"$0.part\" && mv \"$0.part\" \"$0\"";
// Closes its output and says so in \"$0.closed\", waits for a folder \"$0.go\", then ends at once with
// its sleep left running.
constexpr const char* kClosesItsOutputThenLeavesABackgroundChild =
    "exec >&- 2>&-; : > \"$0.closed\"; for i in $(seq 3000); do [ -d \"$0.go\" ] && break; sleep 0.01; "
    "done; sleep 100000 >/dev/null 2>&1 & echo \"$$ $!\" > \"$0.part\" && mv \"$0.part\" \"$0\"";

// Gone, or a zombie left for whoever adopted it to reap: no thread of it runs. (A process whose main
// thread has ended reads as a zombie in its own stat while its other threads run.)
bool is_gone(pid_t pid) {
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const std::string stat = read_text(task.path() / "stat");
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) continue;
    if (stat[name_end + 2] != 'Z' && stat[name_end + 2] != 'X') return false;
  }
  return true;
}

bool gone_within_seconds(const std::vector<pid_t>& pids, int seconds) {
  return within_seconds(seconds, [&] { return std::all_of(pids.begin(), pids.end(), is_gone); });
}

// The script's id and its sleep's, once the script has written them.
struct ScriptIds {
  pid_t script = 0;
  pid_t sleep = 0;
};

ScriptIds read_ids(const std::filesystem::path& ids) {
  std::istringstream words(read_text(ids));
  ScriptIds read;
  words >> read.script >> read.sleep;
  return read;
}

// Starts the script on a thread of its own, as a check does, and returns once it has written its ids
// (or after half a minute).
void start_script(bool captured, const char* script, const std::filesystem::path& ids) {
  std::thread([captured, script, ids] {
    auto& runner = system_process_runner();
    if (captured) {
      (void)runner.run_captured("bash", {"-c", script, ids.string()}, {});
    } else {
      (void)runner.run_inherited("bash", {"-c", script, ids.string()});
    }
  }).detach();
  within_seconds(30, [&] { return std::filesystem::exists(ids); });
}

int open_descriptors() {
  std::error_code error;
  const auto listing = std::filesystem::directory_iterator("/proc/self/fd", error);
  return static_cast<int>(std::distance(begin(listing), end(listing)));
}

// Runs the script, captured, and returns once the program has waited for it, with a single descriptor
// free while it does: the shortage of many checks at once under a low limit. False when the script
// never got so far.
bool run_with_one_descriptor_free(const char* script, const std::filesystem::path& ids) {
  const int before = open_descriptors();
  std::atomic<bool> waited{false};
  std::thread([&waited, script, ids] {
    (void)system_process_runner().run_captured("bash", {"-c", script, ids.string()}, {});
    waited = true;
  }).detach();
  const auto closed = std::filesystem::path(ids.string() + ".closed");
  // Until the script has closed its output and the program its ends of the output pipes; the wait
  // may hold one descriptor, opened with them.
  if (!within_seconds(30,
                      [&] { return std::filesystem::exists(closed) && open_descriptors() <= before + 1; })) {
    return false;
  }
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = 64;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  int last = -1;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) last = fd;
  if (last < 0) return false;
  ::close(last);
  // Nothing here takes a descriptor until the program has waited.
  if (::mkdir((ids.string() + ".go").c_str(), 0700) != 0) return false;
  return within_seconds(30, [&] { return waited.load(); });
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
  const auto exit_now = [] { std::exit(0); };
  const auto terminate_now = [] {
    ::kill(::getpid(), SIGTERM);
    for (;;) ::pause();
  };
  // How far the script has got when the program ends. Reaped: whatever the program learnt of its group
  // when it ended, it has acted on.
  enum class Before { running, script_ended, script_reaped, script_ended_one_descriptor_free };
  const struct {
    const char* name;
    bool captured;
    const char* script;
    Before before_end;
    std::function<void()> end;
    std::function<bool(int)> ended;
    bool children_end;
  } cases[] = {
      {"exit", true, kLingering, Before::running, exit_now, ::testing::ExitedWithCode(0), true},
      {"quick_exit", true, kLingering, Before::running, [] { std::quick_exit(0); },
       ::testing::ExitedWithCode(0), true},
      {"SIGTERM", true, kLingering, Before::running, terminate_now, ::testing::KilledBySignal(SIGTERM), true},
      {"background child at exit", true, kLeavesABackgroundChild, Before::script_ended, exit_now,
       ::testing::ExitedWithCode(0), true},
      {"background child on SIGTERM", true, kLeavesABackgroundChild, Before::script_ended, terminate_now,
       ::testing::KilledBySignal(SIGTERM), true},
      {"closed output at exit", true, kClosesItsOutput, Before::running, exit_now,
       ::testing::ExitedWithCode(0), true},
      {"background process without its main thread at exit", true, kLeavesAProcessWithoutItsMainThread,
       Before::script_reaped, exit_now, ::testing::ExitedWithCode(0), true},
      {"background child, the script waited for with one descriptor free", true,
       kClosesItsOutputThenLeavesABackgroundChild, Before::script_ended_one_descriptor_free, exit_now,
       ::testing::ExitedWithCode(0), true},
      {"setup program at exit", false, kLingering, Before::running, exit_now, ::testing::ExitedWithCode(0),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.script == kLeavesAProcessWithoutItsMainThread && *QC_MAIN_THREAD_EXITS_EXE == '\0') {
      std::printf("left out here: %s\n", c.name);
      continue;
    }
    ScratchFolder scratch;
    const auto ids_file = scratch.path() / "ids";
    const int status = status_of_forked([&] {
      if (c.before_end == Before::script_ended_one_descriptor_free) {
        if (!run_with_one_descriptor_free(c.script, ids_file)) ::_exit(97);
      } else {
        start_script(c.captured, c.script, ids_file);
      }
      // A script that ends by itself has ended before the program does.
      if (c.before_end == Before::script_ended && !gone_within_seconds({read_ids(ids_file).script}, 30)) {
        ::_exit(98);
      }
      const auto script_entry = "/proc/" + std::to_string(read_ids(ids_file).script);
      if (c.before_end == Before::script_reaped &&
          !within_seconds(30, [&] { return !std::filesystem::exists(script_entry); })) {
        ::_exit(98);
      }
      c.end();
    });
    EXPECT_TRUE(c.ended(status)) << status;
    const ScriptIds ids = read_ids(ids_file);
    ASSERT_GT(ids.sleep, 0);
    EXPECT_EQ(gone_within_seconds({ids.script, ids.sleep}, c.children_end ? 5 : 1), c.children_end);
    ::kill(ids.sleep, SIGKILL);
    ::kill(ids.script, SIGKILL);
  }
}

TEST(LinuxProcessRunner, AScriptsBackgroundChildRunsOnAndOnceItEndsTheNextStartReapsTheScript) {
  ScratchFolder scratch;
  const auto ids_file = scratch.path() / "ids";
  auto run =
      system_process_runner().run_captured("bash", {"-c", kLeavesABackgroundChild, ids_file.string()}, {});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 0);
  const ScriptIds ids = read_ids(ids_file);
  ASSERT_GT(ids.sleep, 0);
  EXPECT_FALSE(is_gone(ids.sleep)) << "ended with its script";
  ::kill(ids.sleep, SIGKILL);
  ASSERT_TRUE(gone_within_seconds({ids.sleep}, 30));

  auto next = system_process_runner().run_captured("true", {}, {});
  ASSERT_TRUE(next) << next.error();
  // Reaped by the program, not left for whoever waits next.
  EXPECT_EQ(::waitpid(ids.script, nullptr, WNOHANG), -1);
}

TEST(LinuxProcessRunner, ManyCapturedChildrenAtOnceAllStartAndAllEndWithTheProgram) {
  constexpr int kChildren = 300;
  ScratchFolder scratch;
  const auto ids_file = [&](int i) { return scratch.path() / std::to_string(i); };
  const int status = status_of_forked([&] {
    std::atomic<int> failed{0};
    for (int i = 0; i < kChildren; ++i) {
      std::thread([&failed, ids = ids_file(i)] {
        if (!system_process_runner().run_captured("bash", {"-c", kLingering, ids.string()}, {})) ++failed;
      }).detach();
    }
    for (int tries = 0; tries < 1800; ++tries) {
      int started = 0;
      for (int i = 0; i < kChildren; ++i) started += std::filesystem::exists(ids_file(i)) ? 1 : 0;
      if (started + failed.load() == kChildren) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::exit(failed.load() == 0 ? 0 : 3);
  });
  EXPECT_TRUE(::testing::ExitedWithCode(0)(status)) << "some children did not start: " << status;
  std::vector<pid_t> started;
  for (int i = 0; i < kChildren; ++i) {
    const ScriptIds ids = read_ids(ids_file(i));
    if (ids.sleep > 0) started.insert(started.end(), {ids.script, ids.sleep});
  }
  EXPECT_EQ(started.size(), 2u * kChildren);
  EXPECT_TRUE(gone_within_seconds(started, 30));
  for (pid_t pid : started) ::kill(pid, SIGKILL);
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
