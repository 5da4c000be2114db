// The real host on its own Xvfb display: a fixture page drives the bridge and writes what it saw
// onto a temporary Desktop; the window is looked up from outside with xdotool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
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

class HostE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qc-e2e-host-XXXXXX";
    root_ = mkdtemp(pattern);
    desktop_ = root_ / "Schreibtisch";
    fs::create_directories(desktop_);
    fs::create_directories(root_ / ".config");
    std::ofstream(root_ / ".config" / "user-dirs.dirs") << "# test\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    env_ = qc::testing::home_environment(root_);
  }

  void TearDown() override {
    qc::testing::end_process(app_, SIGTERM);
    qc::testing::end_process(xvfb_, SIGTERM);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string start_xvfb() { return qc::testing::start_xvfb(env_, xvfb_); }

  fs::path root_, desktop_;
  std::vector<std::string> env_;
  pid_t xvfb_ = -1, app_ = -1;
};

TEST_F(HostE2e, FixturePageDrivesTheBridge) {
  std::string display = start_xvfb();
  ASSERT_FALSE(display.empty());
  auto env = env_;
  env.push_back("DISPLAY=" + display);
  app_ = spawn({QC_E2E_HOST_EXE}, env);
  ASSERT_GT(app_, 0);

  fs::path results_file = desktop_ / "results.json";
  auto deadline = std::chrono::steady_clock::now() + 90s;
  int status = 0;
  while (!fs::exists(results_file) && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(app_, &status, WNOHANG) == app_) {
      app_ = -1;
      FAIL() << "the program ended before the page reported, status " << status;
    }
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(fs::exists(results_file)) << "the fixture page never reported";
  std::this_thread::sleep_for(200ms);
  auto results = nlohmann::json::parse(read_text(results_file));
  EXPECT_EQ(waitpid(app_, &status, WNOHANG), 0) << "the program ended, status " << status;

  EXPECT_TRUE(results["listen"]["ok"].is_number_unsigned()) << results.dump();
  EXPECT_EQ(results["unknown"]["err"], "Command Get_system_info not found");
  EXPECT_EQ(results["acl"]["err"], "Command plugin:window|close not allowed by ACL");
  EXPECT_EQ(results["title"]["ok"], "Quorvel Checker");
  EXPECT_EQ(results["desktop"]["ok"], desktop_.string());
  EXPECT_EQ(results["unknown_dir"]["err"], "unknown path");
  EXPECT_EQ(results["version"]["ok"], "0.8.0");
  EXPECT_EQ(results["refused"]["err"], "forbidden path: " + (desktop_ / "../escape.txt").string());
  EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
  EXPECT_TRUE(results["write"]["ok"].is_null()) << results.dump();
  EXPECT_EQ(read_text(desktop_ / "report.json"), "h\xc3\xa9llo \"report\"");
  EXPECT_EQ(read_text(desktop_ / "array.txt"), "as json");
  EXPECT_TRUE(results["bad_args"]["err"].get<std::string>().starts_with(
      "invalid args `customScripts` for command `get_system_info`: "));
  EXPECT_EQ(results["hostile_intact"], true);
  EXPECT_EQ(results["pwned"], false);
  EXPECT_EQ(results["check"]["ok"], "number") << results.dump();
  // The page loaded again: the first document's listener went with it, and each line reached the
  // second document's handler once.
  EXPECT_EQ(results["navigation"], "reload");
  EXPECT_EQ(results["deliveries"]["first_document"], 0) << "a listener of the page that went was kept";
  EXPECT_EQ(results["deliveries"]["lines"], results["lines"].size()) << results["deliveries"].dump();

  const std::string too_deep = "invalid args: the call's JSON is nested more than 512 levels deep";
  EXPECT_EQ(results["deep_emit"]["err"], too_deep);
  EXPECT_EQ(results["deep_title"]["err"], too_deep);
  EXPECT_EQ(results["after_deep"]["ok"], "Quorvel Checker");

  // JSON.stringify writes lone surrogates as escapes; the body is still JSON.
  EXPECT_EQ(results["surrogate_emit"], nlohmann::json({{"ok", nullptr}}));
  EXPECT_EQ(results["surrogate_line"], true);
  EXPECT_EQ(results["surrogate_check"]["ok"], "number") << results["surrogate_check"].dump();

  EXPECT_EQ(
      results["jsonfoo"]["err"],
      "invalid args `customScripts` for command `get_system_info`: command get_system_info expected a value "
      "for key customScripts but the IPC call used a bytes payload");
  EXPECT_EQ(results["json_parameters"]["ok"], desktop_.string());

  // Only the app's bridge script may call: not a request of its own page made without it, nor a
  // sandboxed frame of the app's own origin.
  EXPECT_EQ(results["keyless_app"]["err"], "Command get_system_info not allowed by ACL");
  EXPECT_EQ(results["keyless_write"]["err"], "Command plugin:fs|write_text_file not allowed by ACL");
  EXPECT_FALSE(fs::exists(desktop_ / "keyless.txt"));
  EXPECT_EQ(results["sandboxed"]["ok"], "sent");
  EXPECT_FALSE(fs::exists(desktop_ / "sandboxed.txt"));
  EXPECT_FALSE(fs::exists(desktop_ / "sandboxed-cors.txt"));
  EXPECT_EQ(results["spied"]["ok"], "0.8.0");
  EXPECT_EQ(results["spied_args"]["ok"], desktop_.string());
  EXPECT_TRUE(results["spied_write"]["ok"].is_null()) << results["spied_write"].dump();
  EXPECT_EQ(read_text(desktop_ / "spied.txt"), "written under spies");
  EXPECT_EQ(results["key_seen"], nlohmann::json::array()) << "the page saw the call key";
  // The page's then, JSON, Map methods and Response text answer wrong: the bridge must not use them.
  EXPECT_EQ(results["consulted"], nlohmann::json::array()) << "the bridge used what the page put in place";
  EXPECT_TRUE(results["spied_listen"]["ok"].is_number_unsigned()) << results["spied_listen"].dump();
  EXPECT_EQ(results["spied_emit"], nlohmann::json({{"ok", nullptr}}));
  EXPECT_EQ(results["spied_event"], "heard under spies");
  ASSERT_TRUE(results["lines"].is_array());
  EXPECT_GT(results["lines"].size(), 1u) << "the check sent no log line";
  for (const auto& line : results["lines"]) {
    EXPECT_EQ(line["event"], "log");
    EXPECT_TRUE(line["payload"].is_string());
  }

  std::string window = run_capture({"xdotool", "search", "--name", "^Quorvel Checker$"}, env).output;
  ASSERT_FALSE(window.empty());
  window = window.substr(0, window.find('\n'));
  std::string geometry = run_capture({"xdotool", "getwindowgeometry", window}, env).output;
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
}

// Checks on the workers keep logging while the window closes: no line may reach the web view once it
// is gone. GLib's criticals are fatal here, so one such line ends the program with a signal. A few
// closes in a row, since each one lands at another point of the flow.
TEST_F(HostE2e, ClosingTheWindowWhileChecksLogEndsWithStatus0) {
  std::string display = start_xvfb();
  ASSERT_FALSE(display.empty());
  auto env = env_;
  env.push_back("DISPLAY=" + display);
  env.push_back("G_DEBUG=fatal-criticals");
  for (int close = 1; close <= 5; ++close) {
    SCOPED_TRACE("close " + std::to_string(close));
    fs::path logging = desktop_ / "logging";
    fs::remove(logging);
    // A file, not a pipe: the web processes hold the stream open a little after the program ends.
    fs::path err_file = root_ / ("stderr-" + std::to_string(close));
    int err_fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(err_fd, 0);
    app_ = spawn({QC_E2E_CLOSING_EXE}, env, -1, err_fd);
    ::close(err_fd);
    ASSERT_GT(app_, 0);

    auto deadline = std::chrono::steady_clock::now() + 90s;
    int status = 0;
    while (!fs::exists(logging) && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(app_, &status, WNOHANG) == app_) {
        app_ = -1;
        FAIL() << "the program ended before the page logged, status " << status << "\n"
               << read_text(err_file);
      }
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(fs::exists(logging)) << "the checks never logged";
    std::string window = run_capture({"xdotool", "search", "--name", "^Quorvel Checker$"}, env).output;
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(qc::testing::request_window_close(display, std::stoul(window.substr(0, window.find('\n')))));

    deadline = std::chrono::steady_clock::now() + 30s;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      ended = waitpid(app_, &status, WNOHANG) == app_;
      if (!ended) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(ended) << "the program kept running after its window was closed";
    app_ = -1;
    std::string err = read_text(err_file);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << err;
    EXPECT_EQ(err.find("CRITICAL"), std::string::npos) << err;
  }
}

TEST_F(HostE2e, NoDisplayEndsWithStatus101) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t pid = spawn({QC_E2E_HOST_EXE}, env_, -1, pipe_fds[1]);
  close(pipe_fds[1]);
  std::string err = qc::testing::read_to_end(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_TRUE(err.starts_with("Failed to setup app: ")) << err;
}

}  // namespace
