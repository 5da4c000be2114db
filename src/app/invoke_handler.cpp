#include "app/invoke_handler.h"

#include <memory>

#include "check/get_system_info.h"
#include "model/custom_scripts_arg.h"
#include "model/system_info_json.h"

namespace qc {

bool invoke_handler(Invocation& invocation) {
  if (invocation.command != "get_system_info") return false;
  auto task = std::make_shared<Invocation>(std::move(invocation));
  task->app->spawn([task] { get_system_info_ipc_task(std::move(*task)); });
  return true;
}

void get_system_info_ipc_task(Invocation invocation) {
  auto scripts = extract_custom_scripts_arg(invocation.body);
  if (!scripts) return invocation.reply.reject(scripts.error());
  SystemInfo info = get_system_info(*invocation.app, std::move(scripts.value()));
  auto reply = system_info_to_reply(std::move(info));
  if (!reply) return invocation.reply.reject(reply.error());
  invocation.reply.resolve(std::move(reply.value()));
}

}  // namespace qc
