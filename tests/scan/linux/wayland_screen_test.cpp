// The screen under a headless Wayland compositor with no X display: read through GDK on the main
// thread, in physical pixels.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "probe_process.h"

namespace qc {
namespace {

using testing::end_child;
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
    end_child(pid_);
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
    const auto [text, exit_code] = run_capture({QC_SCREEN_PROBE_EXE}, weston.client_environment());
    EXPECT_EQ(exit_code, 0) << "scale " << output.scale;
    EXPECT_EQ(text, "1600 x 900") << "scale " << output.scale;
  }
}

}  // namespace
}  // namespace qc
