// The program's one bridge command, get_system_info, and its task on the worker threads.
#pragma once

#include "host/invocation.h"

namespace qc {

// Main thread: takes exactly "get_system_info" and hands it to a worker at once; when no thread
// can take it, the call is rejected with the system's reason.
bool invoke_handler(Invocation& invocation);

// Worker thread: reads `customScripts`, runs the check, answers once. The router's task settles
// the call also when this throws.
void get_system_info_ipc_task(Invocation invocation);

}  // namespace qc
