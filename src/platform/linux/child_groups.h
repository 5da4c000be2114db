// The process groups of the captured children that are running, ended together with the program:
// at exit, at quick_exit (the window's close) and on SIGTERM, SIGINT or SIGHUP.
#pragma once

#include <sys/types.h>

#include <functional>

#include "core/result.h"

namespace qc {

// Runs `start`, a posix_spawn that makes the child the leader of a new process group, with the
// ending signals held back on this thread, and records the group before they can arrive here again:
// no child starts that the program's end would miss. Fails once the program is ending.
Result<pid_t> start_tracked_child(const std::function<Result<pid_t>()>& start);

// Called before the child is reaped: until then no other process can be given its id, so the end
// never hits a stranger that got the id later.
void forget_tracked_child(pid_t child);

}  // namespace qc
