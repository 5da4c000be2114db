// The screen under Xvfb while GTK's main loop runs: many checks read it at once, and none of them may
// take a connection of its own, since the server's clients and the process's descriptors are limited.
#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "probe_process.h"

namespace qc {
namespace {

using testing::end_process;
using testing::environment_with;
using testing::run_capture;
using testing::start_xvfb;

// An Xvfb of its own, ended with the scope.
class Xvfb {
 public:
  explicit Xvfb(const std::vector<std::string>& options)
      : display_(start_xvfb(environment_with({}), pid_, "1440x900", options)) {}
  ~Xvfb() { end_process(pid_, SIGTERM); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(X11Screen, ManyReadsAtOnceAllGiveTheScreen) {
  constexpr int kReads = 300;
  const struct {
    const char* name;
    std::vector<std::string> server_options;
    std::vector<std::string> probe_prefix;
  } cases[] = {
      {"a server that takes 64 clients", {"-maxclients", "64"}, {}},
      {"64 descriptors", {}, {"prlimit", "--nofile=64"}},
  };
  for (const auto& scenario : cases) {
    Xvfb xvfb(scenario.server_options);
    ASSERT_FALSE(xvfb.display().empty()) << scenario.name << ": Xvfb does not start";
    std::vector<std::string> command = scenario.probe_prefix;
    command.insert(command.end(), {QC_SCREEN_PROBE_EXE, std::to_string(kReads)});
    const auto [text, exit_code] =
        run_capture(command, environment_with({"DISPLAY=" + xvfb.display(), "GDK_BACKEND=x11"}));
    EXPECT_EQ(exit_code, 0) << scenario.name;
    std::istringstream lines(text);
    int screens = 0;
    std::string wrong;
    for (std::string line; std::getline(lines, line);) {
      if (line == "1440 x 900") {
        ++screens;
      } else if (wrong.empty()) {
        wrong = line;
      }
    }
    EXPECT_EQ(screens, kReads) << scenario.name << ", another answer: " << wrong;
  }
}

}  // namespace
}  // namespace qc
