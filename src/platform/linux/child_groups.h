// The process groups of the captured children, ended together with the program: at exit, at
// quick_exit (the window's close) and on SIGTERM, SIGINT, SIGHUP or SIGQUIT. A group stays recorded
// after its leader has ended for as long as other processes run in it.
#pragma once

#include <sys/types.h>

#include <functional>

#include "core/result.h"

namespace qc {

// Runs `start`, a posix_spawn that makes the child the leader of a new session and so of a new
// process group, with the ending signals held back on this thread, and records the group before they
// can arrive here again: no child starts that the program's end would miss. Fails once the program
// is ending; never for want of room in the record.
Result<pid_t> start_tracked_child(const std::function<Result<pid_t>()>& start);

// Waits for the leader to end, reaps it and gives its exit code (128 + the signal that ended it). Its
// group stays recorded while other processes run in it; their lives keep the group's id from going to
// another process, and a later start frees the record once the kernel knows the group is empty. Once
// the program's end has begun, the leader is left a zombie, so that the id it holds stays reserved.
Result<int> wait_tracked_child(pid_t leader);

}  // namespace qc
