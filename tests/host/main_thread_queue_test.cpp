// The GTK backend's main-thread queue, driven by GLib's default main context as the event loop does.
#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "host/window_system.h"

namespace qc {
namespace {

// Runs non-blocking iterations of the default context until count items have run. It gives up
// after 1000 iterations, so a lost item fails the test instead of hanging it.
void run_until(const std::vector<int>& ran, std::size_t count) {
  for (int i = 0; i < 1000 && ran.size() < count; ++i) g_main_context_iteration(nullptr, FALSE);
}

TEST(MainThreadQueue, AFaultingItemLeavesTheRestAndTheLoopRunning) {
  MainThread& main_thread = window_system_main_thread();
  std::vector<int> ran;
  main_thread.post([&] { ran.push_back(1); });
  main_thread.post([] { throw std::runtime_error("posted work threw"); });
  main_thread.post([&] { ran.push_back(2); });
  // The throwing item's text is expected on stderr, so stderr is captured across the run.
  testing::internal::CaptureStderr();
  run_until(ran, 2);
  std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_NE(logged.find("posted work threw"), std::string::npos) << logged;

  // A post made after the fault must still be picked up.
  main_thread.post([&] { ran.push_back(3); });
  run_until(ran, 3);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace qc
