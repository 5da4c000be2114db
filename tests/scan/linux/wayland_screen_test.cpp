// The screen under a headless Wayland compositor with no X display: read through GDK on the main
// thread, in physical pixels.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace qc {
namespace {

// The environment of this process without its display, runtime folder and GDK backend, plus `extra`.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=") ||
        text.starts_with("XDG_RUNTIME_DIR=") || text.starts_with("GDK_BACKEND=")) {
      continue;
    }
    entries.push_back(text);
  }
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Spawns `arguments` with `environment`; its standard output goes to `output_fd` when given.
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment, int output_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output_fd >= 0) posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
  auto argv = pointers(arguments);
  auto envp = pointers(environment);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A headless Weston of its own, in a runtime folder of its own.
class HeadlessWeston {
 public:
  // Weston's headless output is `width` by `height` application pixels; its mode is that times `scale`.
  HeadlessWeston(int width, int height, int scale) {
    char folder[] = "/tmp/qc-wayland-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return;
    runtime_dir_ = folder;
    ::chmod(folder, 0700);
    // WAYLAND_DISPLAY unset: Weston then runs on its backend, not nested in a session of ours.
    pid_ =
        spawn({"weston", "--backend=headless-backend.so", "--width=" + std::to_string(width),
               "--height=" + std::to_string(height), "--scale=" + std::to_string(scale),
               "--socket=" + std::string(kSocket), "--idle-time=0", "--log=" + runtime_dir_ + "/weston.log"},
              environment_with({"XDG_RUNTIME_DIR=" + runtime_dir_}));
    if (pid_ < 0) return;
    for (int i = 0; i < 100 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  ~HeadlessWeston() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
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

// The probe's output line and exit code.
std::pair<std::string, int> run_probe(const HeadlessWeston& weston) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {"", -1};
  const pid_t pid = spawn({QC_SCREEN_PROBE_EXE}, weston.client_environment(), pipe_fds[1]);
  ::close(pipe_fds[1]);
  std::string output;
  char buffer[256];
  for (ssize_t read; (read = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(read));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return {output, -1};
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(WaylandScreen, IsTheMonitorInPhysicalPixelsAtEveryScale) {
  const struct {
    int width;
    int height;
    int scale;
  } outputs[] = {{1600, 900, 1}, {800, 450, 2}};
  for (const auto& output : outputs) {
    HeadlessWeston weston(output.width, output.height, output.scale);
    if (!weston.ready())
      GTEST_SKIP() << "Weston's headless backend does not start here (is weston installed?)";
    const auto [text, exit_code] = run_probe(weston);
    EXPECT_EQ(exit_code, 0) << "scale " << output.scale;
    EXPECT_EQ(text, "1600 x 900") << "scale " << output.scale;
  }
}

}  // namespace
}  // namespace qc
