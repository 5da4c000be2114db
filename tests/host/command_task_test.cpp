// The command task as the page meets it when the system refuses: no thread to run it on, or a
// failure inside it. Either way the call is answered and the program goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>

#include "app/app_context.h"
#include "app/invoke_handler.h"
#include "host/app.h"
#include "host/fault_injection.h"
#include "host/plugins/plugins.h"

namespace qc {
namespace {

using namespace std::chrono_literals;

class InlineMainThread : public MainThread {
 public:
  void post(std::function<void()> work) override { work(); }
};

// The page's promise, settled from whichever thread answers.
class PendingReply {
 public:
  ReplyHandle handle() {
    return ReplyHandle([this](ReplyOutcome outcome) {
      std::lock_guard lock(mutex_);
      outcome_ = std::move(outcome);
      settled_ = true;
      changed_.notify_all();
    });
  }
  bool settled() {
    std::lock_guard lock(mutex_);
    return settled_;
  }
  // The rejection's text, or "" when the call resolved or was never settled.
  std::string wait_for_error() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, 20s, [this] { return settled_; }) || outcome_.resolved) return {};
    return nlohmann::json::parse(outcome_.body_json).get<std::string>();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool settled_ = false;
  ReplyOutcome outcome_;
};

std::size_t live_threads() {
  auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<std::size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

class CommandTask : public ::testing::Test {
 protected:
  void SetUp() override {
    threads_before_app_ = live_threads();
    Builder builder;
    builder.plugin(fs_plugin_init()).plugin(opener_plugin_init()).invoke_handler(invoke_handler);
    auto built = std::move(builder).build(build_app_context(), main_thread_);
    ASSERT_TRUE(built.ok());
    app_ = std::move(built.value());
  }

  void dispatch(nlohmann::json body, PendingReply& reply) {
    Invocation invocation;
    invocation.command = "get_system_info";
    invocation.body = std::move(body);
    invocation.window_label = invocation.webview_label = "main";
    invocation.local = true;
    invocation.reply = reply.handle();
    app_->dispatch(std::move(invocation));
  }

  static nlohmann::json bad_arguments() { return nlohmann::json::parse(R"({"customScripts": 5})"); }

  std::size_t threads_before_app_ = 0;
  InlineMainThread main_thread_;
  std::unique_ptr<App> app_;
};

TEST_F(CommandTask, AThreadThatCannotStartRejectsThatCallAndTheNextOneRuns) {
  // The workers start with the first call, so a start-up short of threads never meets them.
  EXPECT_EQ(live_threads(), threads_before_app_);
  {
    fault::ThreadStartsFail refused;
    PendingReply reply;
    dispatch(bad_arguments(), reply);
    ASSERT_TRUE(reply.settled()) << "rejected at once, on the calling thread";
    EXPECT_EQ(reply.wait_for_error(),
              "unable to start a thread for command get_system_info: Resource temporarily unavailable (os "
              "error 11)");
  }
  PendingReply next;
  dispatch(bad_arguments(), next);
  EXPECT_TRUE(
      next.wait_for_error().starts_with("invalid args `customScripts` for command `get_system_info`: "));
}

TEST_F(CommandTask, ATaskThatFailsRejectsItsCall) {
  constexpr std::size_t kTitleBytes = 32 << 20;
  nlohmann::json script = nlohmann::json::object();
  script["title"] = std::string(kTitleBytes, 't');
  script["description"] = "d";
  nlohmann::json body = nlohmann::json::object();
  body["customScripts"] = nlohmann::json::array({script});
  script = nullptr;

  PendingReply reply;
  {
    // Reading the argument copies the title: that copy finds no memory.
    fault::LargeAllocationsFail no_memory(kTitleBytes / 2);
    dispatch(std::move(body), reply);
    EXPECT_EQ(reply.wait_for_error(), "command get_system_info failed: std::bad_alloc");
  }
  PendingReply next;
  dispatch(bad_arguments(), next);
  EXPECT_TRUE(
      next.wait_for_error().starts_with("invalid args `customScripts` for command `get_system_info`: "));
}

}  // namespace
}  // namespace qc
