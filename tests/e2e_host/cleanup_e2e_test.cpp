// The real host on its own Xvfb display, its page running a check script that never ends: however
// the program ends (its window closed, or a signal), the script and the script's own child go too.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "window_close.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Started with default handling of the ending signals, whatever this test inherited (a background
// shell ignores SIGINT).
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdout_fd = -1) {
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, signal);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string run_capture(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  pid_t pid = spawn(argv, env, pipe_fds[1]);
  close(pipe_fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

// Gone, or a zombie that only waits for whoever adopted it to reap it.
bool is_gone(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return true;
  const char state = stat[name_end + 2];
  return state == 'Z' || state == 'X';
}

bool all_gone_within(const std::vector<pid_t>& pids, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool gone = true;
    for (pid_t pid : pids) gone = gone && is_gone(pid);
    if (gone) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

// The program's wait status once it has ended, or nothing when it is still running after the limit.
std::optional<int> ended_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
}

class CleanupE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qc-e2e-cleanup-XXXXXX";
    root_ = mkdtemp(pattern);
    desktop_ = root_ / "Desktop";
    fs::create_directories(desktop_);
    env_ = {"HOME=" + root_.string(),
            "XDG_CONFIG_HOME=" + (root_ / ".config").string(),
            "XDG_DATA_HOME=" + (root_ / ".local/share").string(),
            "XDG_CACHE_HOME=" + (root_ / ".cache").string(),
            "XDG_RUNTIME_DIR=" + root_.string(),
            "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    display_ = start_xvfb();
    ASSERT_FALSE(display_.empty());
    env_.push_back("DISPLAY=" + display_);
  }

  void TearDown() override {
    // Whatever a failed case left running.
    for (pid_t pid : leftovers_) {
      if (!is_gone(pid)) kill(pid, SIGKILL);
    }
    if (app_ > 0) {
      kill(app_, SIGKILL);
      waitpid(app_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Xvfb picks a free display and writes its number to the pipe.
  std::string start_xvfb() {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    std::string fd = std::to_string(pipe_fds[1]);
    xvfb_ = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, env_);
    close(pipe_fds[1]);
    std::string number;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(pipe_fds[0]);
    return number.empty() ? std::string() : ":" + number;
  }

  // Starts the program and gives the ids of its running script and of the script's child.
  std::vector<pid_t> start_program_with_lingering_script() {
    fs::remove(desktop_ / "pids");
    app_ = spawn({QC_E2E_CLEANUP_EXE}, env_);
    if (app_ <= 0) return {};
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (!fs::exists(desktop_ / "pids") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
    }
    std::istringstream words(read_text(desktop_ / "pids"));
    pid_t script = 0, child = 0;
    if (!(words >> script >> child)) return {};
    leftovers_.insert(leftovers_.end(), {script, child});
    return {script, child};
  }

  // The end of the program, its exit status reaped.
  std::optional<int> program_end() {
    auto status = ended_within(app_, 20s);
    if (status) app_ = -1;
    return status;
  }

  fs::path root_, desktop_;
  std::vector<std::string> env_;
  std::string display_;
  pid_t xvfb_ = -1, app_ = -1;
  std::vector<pid_t> leftovers_;
};

TEST_F(CleanupE2e, ClosingTheWindowEndsTheRunningScriptAndItsChild) {
  const auto pids = start_program_with_lingering_script();
  ASSERT_EQ(pids.size(), 2u) << "the script never reported";
  ASSERT_FALSE(all_gone_within(pids, 0ms));

  std::string window = run_capture({"xdotool", "search", "--name", "^Quorvel Checker$"}, env_);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(qc::testing::request_window_close(display_, std::stoul(window.substr(0, window.find('\n')))));

  const auto status = program_end();
  ASSERT_TRUE(status) << "the program kept running after its window was closed";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(all_gone_within(pids, 5s))
      << "script " << pids[0] << " or its child " << pids[1] << " outlived it";
}

TEST_F(CleanupE2e, EndingSignalsEndTheRunningScriptAndItsChild) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const auto pids = start_program_with_lingering_script();
    ASSERT_EQ(pids.size(), 2u) << "the script never reported";
    ASSERT_FALSE(all_gone_within(pids, 0ms));

    kill(app_, signal);
    const auto status = program_end();
    ASSERT_TRUE(status) << "the program kept running after the signal";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << *status;
    EXPECT_TRUE(all_gone_within(pids, 5s))
        << "script " << pids[0] << " or its child " << pids[1] << " outlived it";
  }
}

}  // namespace
