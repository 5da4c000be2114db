/*
 * Starts the program: registers the fs and opener plugins and the command handler, builds the
 * descriptor on a named thread with an 8 MiB stack, then builds the app on the main thread's
 * window system and runs it. Each failure on the way ends the process through fail with code 101.
 */
#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "app/invoke_handler.h"
#include "host/app.h"
#include "host/named_thread.h"
#include "host/plugins/plugins.h"
#include "host/window_system.h"

namespace qc {
namespace {

constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;

[[noreturn]] void fail(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  std::exit(101);
}

}  // namespace

void run() {
  Builder builder;
  builder.plugin(fs_plugin_init()).plugin(opener_plugin_init()).invoke_handler(invoke_handler);

  // Stays empty unless the thread body completes.
  std::optional<AppContext> context;
  auto thread = run_on_named_thread(kContextThreadName, kContextThreadStackBytes,
                                    [&context] { context = context_thread_body(); });
  if (!thread) fail("unable to create thread with 8MiB stack: " + thread.error());
  // A thread that faulted or left no descriptor stops start-up.
  if (thread.value() == ThreadEnd::faulted || !context) {
    fail("the generated application context failed during its creation");
  }

  auto app = std::move(builder).build(std::move(*context), window_system_main_thread());
  if (!app) fail("error while running application: " + app.error());
  Status setup = app.value()->run();
  // Reached only if run returns, which counts as a setup failure.
  fail("Failed to setup app: " + setup.error());
}

}  // namespace qc
