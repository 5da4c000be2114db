// Start-up on a system that refuses threads ends with status 101 and a message, never a signal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/run.h"
#include "host/fault_injection.h"

namespace qc {
namespace {

TEST(RunDeathTest, ThreadsThatCannotStartEndTheStartWithStatus101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    int starts_allowed;
    const char* message;
  } cases[] = {
      {0, "^unable to create thread with 8MiB stack: Resource temporarily unavailable \\(os error 11\\)\n$"},
      // Past the descriptor thread no thread of ours is due before the window, which needs a display.
      {1, "^Failed to setup app: cannot open display: \n$"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          unsetenv("DISPLAY");
          unsetenv("WAYLAND_DISPLAY");
          fault::ThreadStartsFail refused(c.starts_allowed);
          run();
        },
        ::testing::ExitedWithCode(101), c.message)
        << c.starts_allowed;
  }
}

}  // namespace
}  // namespace qc
