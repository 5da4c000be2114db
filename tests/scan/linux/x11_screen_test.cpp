// The screen under Xvfb while GTK's main loop runs: many checks read it at once, and none of them may
// take a connection of its own, since the server's clients and the process's descriptors are limited.
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "probe_process.h"

namespace qc {
namespace {

using testing::end_child;
using testing::environment_with;
using testing::run_capture;
using testing::spawn;

// An Xvfb of its own: it picks a free display number and writes it to a pipe.
class Xvfb {
 public:
  explicit Xvfb(const std::vector<std::string>& options) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    std::vector<std::string> command = {
        "Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", "1440x900x24", "-nolisten", "tcp"};
    command.insert(command.end(), options.begin(), options.end());
    pid_ = spawn(command, environment_with({}));
    ::close(pipe_fds[1]);
    std::string number;
    char c;
    while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(pipe_fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }

  ~Xvfb() { end_child(pid_); }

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
