#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <future>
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
