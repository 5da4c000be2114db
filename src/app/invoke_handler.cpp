/*
 * Answers the bridge's get_system_info call on a worker thread. invoke_handler claims that command
 * only, moves the invocation into a shared pointer so the spawned lambda can own it, and asks the
 * app to spawn. run_ipc_task turns any exception into a rejection; get_system_info_ipc_task reads
 * the scripts argument, runs the check and converts the result into the reply.
 */
#include "app/invoke_handler.h"

#include <exception>
#include <memory>
#include <string>

#include "check/get_system_info.h"
#include "model/custom_scripts_arg.h"
#include "model/system_info_json.h"

namespace qc {
namespace {

// Worker thread: a task that fails still settles its call, with the reason.
void run_ipc_task(Invocation invocation) noexcept {
  // Copied before the invocation is moved into the task, so the catch blocks can still reject the
  // call.
  ReplyHandle reply = invocation.reply;
  try {
    get_system_info_ipc_task(std::move(invocation));
  } catch (const std::exception& fault) {
    reply.reject("command get_system_info failed: " + std::string(fault.what()));
  } catch (...) {
    reply.reject("command get_system_info failed: unknown error");
  }
}

}  // namespace

bool invoke_handler(Invocation& invocation) {
  // false tells the caller the command was not handled here.
  if (invocation.command != "get_system_info") return false;
  // Kept aside because invocation is moved into the task, and a failed spawn must still be
  // answered.
  ReplyHandle reply = invocation.reply;
  auto task = std::make_shared<Invocation>(std::move(invocation));
  Status started = task->app->spawn([task] { run_ipc_task(std::move(*task)); });
  if (!started) reply.reject("unable to start a thread for command get_system_info: " + started.error());
  return true;
}

void get_system_info_ipc_task(Invocation invocation) {
  auto scripts = extract_custom_scripts_arg(invocation.body);
  // A malformed argument is rejected before any check runs.
  if (!scripts) return invocation.reply.reject(scripts.error());
  SystemInfo info = get_system_info(*invocation.app, std::move(scripts.value()));
  auto reply = system_info_to_reply(std::move(info));
  if (!reply) return invocation.reply.reject(reply.error());
  invocation.reply.resolve(std::move(reply.value()));
}

}  // namespace qc
