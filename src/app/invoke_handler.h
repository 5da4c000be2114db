// The program's one bridge command, get_system_info, and its task on the worker threads.
#pragma once

#include "host/invocation.h"

namespace qc {

// Main thread: takes exactly "get_system_info" and hands it to a worker at once.
bool invoke_handler(Invocation& invocation);

// Worker thread: reads `customScripts`, runs the check, answers once.
void get_system_info_ipc_task(Invocation invocation);

}  // namespace qc
