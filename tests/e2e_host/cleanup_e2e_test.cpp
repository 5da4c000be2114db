// The real host on its own Xvfb display, its page running a check script that starts a child: however
// the program ends (its window closed, or a signal), the script and the script's child go too, also
// when the script has ended and left the child behind, or has closed its output and runs on.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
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

#include "e2e_session.h"
#include "window_close.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using qc::testing::read_text;
using qc::testing::run_capture;
using qc::testing::spawn;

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

// What the check script does; `report` writes its id and its child's for the test.
struct ScriptCase {
  const char* name;
  const char* body;
  bool script_ends;  // by itself, before the program does
};

const ScriptCase kScriptCases[] = {
    {"NeverEnds", "sleep 100000 &\nreport\nwait\n", false},
    {"LeavesABackgroundChild", "sleep 100000 >/dev/null 2>&1 &\nreport\n", true},
    {"ClosesItsOutputAndRunsOn", "exec >&- 2>&-\nsleep 100000 &\nreport\nwait\n", false},
};

void PrintTo(const ScriptCase& script, std::ostream* out) { *out << script.name; }

class CleanupE2e : public ::testing::TestWithParam<ScriptCase> {
 protected:
  void SetUp() override {
    // SIGQUIT would leave a core file of the program behind.
    rlimit no_core{0, 0};
    getrlimit(RLIMIT_CORE, &no_core);
    no_core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &no_core);
    char pattern[] = "/tmp/qc-e2e-cleanup-XXXXXX";
    root_ = mkdtemp(pattern);
    desktop_ = root_ / "Desktop";
    fs::create_directories(desktop_);
    std::ofstream(root_ / "case.sh") << GetParam().body;
    env_ = qc::testing::home_environment(root_);
    display_ = start_xvfb();
    ASSERT_FALSE(display_.empty());
    env_.push_back("DISPLAY=" + display_);
  }

  void TearDown() override {
    // Whatever a failed case left running.
    for (pid_t pid : leftovers_) {
      if (!is_gone(pid)) kill(pid, SIGKILL);
    }
    qc::testing::end_process(app_, SIGKILL);
    qc::testing::end_process(xvfb_, SIGTERM);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string start_xvfb() { return qc::testing::start_xvfb(env_, xvfb_); }

  // Starts the program and gives the ids of its script and of the script's child, once the script
  // has ended when it ends by itself.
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
    if (GetParam().script_ends && !all_gone_within({script}, 60s)) return {};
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

TEST_P(CleanupE2e, ClosingTheWindowEndsTheScriptAndItsChild) {
  const auto pids = start_program_with_lingering_script();
  ASSERT_EQ(pids.size(), 2u) << "the script never reported";
  ASSERT_FALSE(all_gone_within(pids, 0ms));

  std::string window = run_capture({"xdotool", "search", "--name", "^Quorvel Checker$"}, env_).output;
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(qc::testing::request_window_close(display_, std::stoul(window.substr(0, window.find('\n')))));

  const auto status = program_end();
  ASSERT_TRUE(status) << "the program kept running after its window was closed";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(all_gone_within(pids, 5s))
      << "script " << pids[0] << " or its child " << pids[1] << " outlived it";
}

TEST_P(CleanupE2e, EndingSignalsEndTheScriptAndItsChild) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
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

INSTANTIATE_TEST_SUITE_P(Scripts, CleanupE2e, ::testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
