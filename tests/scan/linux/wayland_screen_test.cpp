// The screen under headless Wayland compositors with no X display: the primary monitor in physical
// pixels, whatever the compositor's scale.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "probe_process.h"
#include "support/missing_here.h"

namespace qc {
namespace {

using testing::end_process;
using testing::environment_with;
using testing::run_capture;
using testing::spawn;

// Polls `ready` for up to 20 seconds, a generous bound for a loaded machine.
template <typename Ready>
bool wait_for(Ready ready) {
  for (int i = 0; i < 400; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string runtime_folder() {
  char folder[] = "/tmp/qc-wayland-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return "";
  ::chmod(folder, 0700);
  return folder;
}

// A headless Weston of its own, in a runtime folder of its own.
class HeadlessWeston {
 public:
  // Weston's headless output is `width` by `height` application pixels; its mode is that times `scale`.
  HeadlessWeston(int width, int height, int scale) : runtime_dir_(runtime_folder()) {
    if (runtime_dir_.empty()) return;
    // WAYLAND_DISPLAY unset: Weston then runs on its backend, not nested in a session of ours.
    pid_ =
        spawn({"weston", "--backend=headless-backend.so", "--width=" + std::to_string(width),
               "--height=" + std::to_string(height), "--scale=" + std::to_string(scale),
               "--socket=" + std::string(kSocket), "--idle-time=0", "--log=" + runtime_dir_ + "/weston.log"},
              environment_with({"XDG_RUNTIME_DIR=" + runtime_dir_}));
    if (pid_ < 0) return;
    wait_for([this] { return ready(); });
  }

  ~HeadlessWeston() {
    end_process(pid_, SIGTERM);
    if (!runtime_dir_.empty()) std::filesystem::remove_all(runtime_dir_);
  }

  bool ready() const {
    return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0 &&
           std::filesystem::exists(runtime_dir_ + "/" + kSocket);
  }

  // The client environment: this compositor and no X display.
  std::vector<std::string> client_environment() const {
    return environment_with({"XDG_RUNTIME_DIR=" + runtime_dir_, "WAYLAND_DISPLAY=" + std::string(kSocket),
                             "GDK_BACKEND=wayland"});
  }

 private:
  static constexpr const char* kSocket = "qc-screen";
  std::string runtime_dir_;
  pid_t pid_ = -1;
};

// A headless sway of its own (wlroots, with fractional scales), configured by `config_lines`. Sway
// refuses to run as root, so under root it runs as `nobody` in a runtime folder that user owns; the
// probe, as root, can still reach its socket.
class HeadlessSway {
 public:
  HeadlessSway(int outputs, const std::vector<std::string>& config_lines) : runtime_dir_(runtime_folder()) {
    if (runtime_dir_.empty()) return;
    std::vector<std::string> command = {"sway", "--config", runtime_dir_ + "/config"};
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr || ::chown(runtime_dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return;
      command.insert(command.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                       "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
    }
    {
      std::ofstream config(runtime_dir_ + "/config");
      for (const std::string& line : config_lines) config << line << '\n';
      // Commands run once the outputs are configured, in order: the mark comes last.
      config << "xwayland disable\nexec touch " << runtime_dir_ << "/ready\n";
    }
    const int log = ::open((runtime_dir_ + "/sway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ = spawn(command,
                 environment_with({"XDG_RUNTIME_DIR=" + runtime_dir_, "WLR_BACKENDS=headless",
                                   "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs),
                                   "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"}),
                 -1, log);
    if (log >= 0) ::close(log);
    if (pid_ < 0) return;
    wait_for([this] { return ready() || ::waitpid(pid_, nullptr, WNOHANG) != 0; });
  }

  ~HeadlessSway() {
    end_process(pid_, SIGTERM);
    if (!runtime_dir_.empty()) std::filesystem::remove_all(runtime_dir_);
  }

  bool ready() const {
    return pid_ > 0 && std::filesystem::exists(runtime_dir_ + "/ready") && !socket_name().empty();
  }

  // Sway picks its socket's name itself.
  std::string socket_name() const { return socket_starting("wayland-"); }

  // With sway's command socket, so that the probe's commands can change the outputs.
  std::vector<std::string> client_environment() const {
    return environment_with({"XDG_RUNTIME_DIR=" + runtime_dir_, "WAYLAND_DISPLAY=" + socket_name(),
                             "GDK_BACKEND=wayland",
                             "SWAYSOCK=" + runtime_dir_ + "/" + socket_starting("sway-ipc.")});
  }

  // A connection to this compositor that a child inherits, as a launcher hands one over in
  // WAYLAND_SOCKET; -1 when it fails.
  int connect() const {
    const std::string path = runtime_dir_ + "/" + socket_name();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  std::string log() const {
    std::ifstream file(runtime_dir_ + "/sway.log");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

 private:
  std::string socket_starting(const std::string& prefix) const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtime_dir_, error)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix) && entry.is_socket()) return name;
    }
    return "";
  }

  std::string runtime_dir_;
  pid_t pid_ = -1;
};

TEST(WaylandScreen, IsTheMonitorInPhysicalPixelsAtEveryScale) {
  const struct {
    int width;
    int height;
    int scale;
  } outputs[] = {{1600, 900, 1}, {800, 450, 2}};
  for (const auto& output : outputs) {
    HeadlessWeston weston(output.width, output.height, output.scale);
    if (!weston.ready()) {
      QC_MISSING_HERE("Weston's headless backend does not start here (is weston installed?)");
    }
    const auto [text, exit_code] = run_capture({QC_SCREEN_PROBE_EXE}, weston.client_environment());
    EXPECT_EQ(exit_code, 0) << "scale " << output.scale;
    EXPECT_EQ(text, "1600 x 900") << "scale " << output.scale;
  }
}

// The screen probe, with `options`, under a sway of `outputs` set up by `config`.
struct SwayScenario {
  const char* name;
  int outputs;
  std::vector<std::string> config;
  std::vector<std::string> options;
  const char* expected;
};

struct ProbeUnderSway {
  std::string sway_log;  // why sway did not start; "" once it has
  testing::Captured probe;
};

ProbeUnderSway probe_under_sway(const SwayScenario& scenario) {
  HeadlessSway sway(scenario.outputs, scenario.config);
  if (!sway.ready()) return {sway.log().empty() ? "(no log)" : sway.log(), {}};
  std::vector<std::string> command = {QC_SCREEN_PROBE_EXE};
  command.insert(command.end(), scenario.options.begin(), scenario.options.end());
  return {"", run_capture(command, sway.client_environment())};
}

TEST(WaylandScreen, IsTheOutputsModeAtFractionalScales) {
  const SwayScenario cases[] = {
      {"1.5", 1, {"output HEADLESS-1 mode 1920x1080 scale 1.5"}, {}, "1920 x 1080"},
      {"1.25", 1, {"output HEADLESS-1 mode 2560x1440 scale 1.25"}, {}, "2560 x 1440"},
      {"integer scale", 1, {"output HEADLESS-1 mode 1600x900 scale 2"}, {}, "1600 x 900"},
      {"turned a quarter", 1, {"output HEADLESS-1 mode 1920x1080 scale 1.5 transform 90"}, {}, "1080 x 1920"},
      // Away from 0, 0, where GDK looks for a window that has entered no output yet, and read once the
      // window has entered it.
      {"the window's output, not the first",
       2,
       {"output HEADLESS-1 mode 1280x720 scale 1 position 0 0",
        "output HEADLESS-2 mode 1920x1080 scale 1.5 position 1280 0", "focus output HEADLESS-2"},
       {"--on-monitor", "1"},
       "1920 x 1080"},
  };
  for (const auto& scenario : cases) {
    const ProbeUnderSway run = probe_under_sway(scenario);
    if (!run.sway_log.empty()) {
      QC_MISSING_HERE("sway's headless backend does not start here:\n" << run.sway_log);
    }
    const auto& [text, exit_code] = run.probe;
    EXPECT_EQ(exit_code, 0) << scenario.name;
    EXPECT_EQ(text, scenario.expected) << scenario.name;
  }
}

// The read needs no connection of the probe's own: none can be opened with every descriptor in use, and
// none reaches a compositor that was handed over as a socket and has no name in the runtime folder.
TEST(WaylandScreen, IsReadOnGdksOwnConnection) {
  HeadlessSway sway(2,
                    {"output HEADLESS-1 mode 1280x720 scale 1 position 1280 0",
                     "output HEADLESS-2 mode 1920x1080 scale 1.5 position 0 0", "focus output HEADLESS-2"});
  if (!sway.ready()) {
    QC_MISSING_HERE("sway's headless backend does not start here:\n" << sway.log());
  }
  const struct {
    const char* name;
    bool handed_socket;
    std::vector<std::string> options;
    const char* expected;
  } cases[] = {
      {"no descriptor left", false, {"--no-free-descriptors"}, "1920 x 1080"},
      {"no descriptor left, reads at once",
       false,
       {"--no-free-descriptors", "3"},
       "1920 x 1080\n1920 x 1080\n1920 x 1080"},
      {"handed a socket", true, {}, "1920 x 1080"},
  };
  for (const auto& scenario : cases) {
    std::vector<std::string> environment = sway.client_environment();
    int handed = -1;
    std::string empty_runtime_dir;
    if (scenario.handed_socket) {
      handed = sway.connect();
      ASSERT_GE(handed, 0) << scenario.name;
      // A runtime folder without the compositor's socket: no name leads there.
      empty_runtime_dir = runtime_folder();
      environment = environment_with({"XDG_RUNTIME_DIR=" + empty_runtime_dir,
                                      "WAYLAND_SOCKET=" + std::to_string(handed), "GDK_BACKEND=wayland"});
    }
    std::vector<std::string> command = {QC_SCREEN_PROBE_EXE};
    command.insert(command.end(), scenario.options.begin(), scenario.options.end());
    const auto [text, exit_code] = run_capture(command, environment);
    if (handed >= 0) ::close(handed);
    if (!empty_runtime_dir.empty()) std::filesystem::remove_all(empty_runtime_dir);
    EXPECT_EQ(exit_code, 0) << scenario.name;
    EXPECT_EQ(text, scenario.expected) << scenario.name;
  }
  // wl_registry has no destructor request, so a registry per read would stay with the compositor until
  // the program ends: the reads share one, and five take as many as one.
  const auto registries = [&](int reads) {
    return run_capture(
               {"sh", "-c", "WAYLAND_DEBUG=client \"$0\" \"$1\" 2>&1 >/dev/null | grep -c 'get_registry('",
                QC_SCREEN_PROBE_EXE, std::to_string(reads)},
               sway.client_environment())
        .output;
  };
  const std::string after_one = registries(1);
  EXPECT_EQ(registries(5), after_one);
  EXPECT_EQ(after_one, "2") << "GDK's registry and the reads' one";
}

// GDK reads its connection on the main thread between its source's prepare and check, and a source of
// higher priority can come in between, so neither a read posted there nor one made there may wait for
// the connection. The probe ends with exit code 3 where a read hangs.
TEST(WaylandScreen, NoReadHoldsUpTheMainLoop) {
  HeadlessSway sway(1, {"output HEADLESS-1 mode 1920x1080 scale 1.5"});
  if (!sway.ready()) {
    QC_MISSING_HERE("sway's headless backend does not start here:\n" << sway.log());
  }
  const struct {
    const char* name;
    std::vector<std::string> options;
    const char* expected;
  } cases[] = {
      {"a read while a source of high priority queues a GDK event", {"--put-event"}, "1920 x 1080"},
      // After one from a worker as a check makes, three on the main thread.
      {"reads on the main thread in a source of high priority",
       {"--main-thread"},
       "1920 x 1080\n1920 x 1080\n1920 x 1080\n1920 x 1080"},
  };
  for (const auto& scenario : cases) {
    std::vector<std::string> command = {QC_SCREEN_PROBE_EXE};
    command.insert(command.end(), scenario.options.begin(), scenario.options.end());
    const auto [text, exit_code] = run_capture(command, sway.client_environment());
    EXPECT_EQ(exit_code, 0) << scenario.name;
    EXPECT_EQ(text, scenario.expected) << scenario.name;
  }
}

// Lines of `text` that are not `expected`, and how many lines there are.
std::pair<int, int> lines_not(const std::string& text, const std::string& expected, std::string& first) {
  std::istringstream lines(text);
  int wrong = 0;
  int all = 0;
  for (std::string line; std::getline(lines, line); ++all) {
    if (line == expected) continue;
    if (wrong++ == 0) first = line;
  }
  return {wrong, all};
}

// The window's output is the one GDK has the window on, found among the outputs by its name: outputs that
// come or trade places while checks run never give another output's size, nor 0 x 0.
TEST(WaylandScreen, IsTheWindowsOutputWhileOutputsChange) {
  // Up and down side by side: an output never takes a place where the other was, since sway can tell a
  // window that it entered another output while the window lags behind its own.
  const std::string move_both =
      "for i in $(seq 40); do"
      " swaymsg 'output HEADLESS-1 position 0 2000, output HEADLESS-2 position 1280 2000' >/dev/null;"
      " sleep 0.05;"
      " swaymsg 'output HEADLESS-1 position 0 0, output HEADLESS-2 position 1280 0' >/dev/null;"
      " sleep 0.05; done";
  const SwayScenario cases[] = {
      // `expected`: every read's answer
      // GDK's monitor of an output that comes later stands at 0, 0, as the first one does.
      {"an output come while the program runs, the window moved there",
       1,
       {"output HEADLESS-1 mode 1920x1080 scale 1.5"},
       {"--run", "swaymsg create_output >/dev/null", "--monitors", "2", "--run",
        "swaymsg output HEADLESS-2 mode 1000x600 >/dev/null && "
        "swaymsg move container to output HEADLESS-2 >/dev/null",
        "--on-monitor", "1"},
       "1000 x 600"},
      {"two outputs moving while checks run",
       2,
       {"output HEADLESS-1 mode 1920x1080 scale 1.5 position 0 0",
        "output HEADLESS-2 mode 1000x600 position 1280 0", "focus output HEADLESS-1"},
       {"--during", move_both},
       "1920 x 1080"},
      // A check that begins before GDK has heard of a new output and ends after the reader has:
      // GDK's monitors and the reader's outputs differ in number then, so an index finds none.
      {"outputs come while checks run",
       1,
       {"output HEADLESS-1 mode 1920x1080 scale 1.5"},
       {"--during", "for i in $(seq 30); do swaymsg create_output >/dev/null; done"},
       "1920 x 1080"},
  };
  for (const auto& scenario : cases) {
    const ProbeUnderSway run = probe_under_sway(scenario);
    if (!run.sway_log.empty()) {
      QC_MISSING_HERE("sway's headless backend does not start here:\n" << run.sway_log);
    }
    const auto& [text, exit_code] = run.probe;
    EXPECT_EQ(exit_code, 0) << scenario.name;
    std::string first_wrong;
    const auto [wrong, reads] = lines_not(text, scenario.expected, first_wrong);
    EXPECT_GT(reads, 0) << scenario.name;
    EXPECT_EQ(wrong, 0) << scenario.name << ": " << wrong << " of " << reads << " reads, the first "
                        << first_wrong;
  }
}

}  // namespace
}  // namespace qc
