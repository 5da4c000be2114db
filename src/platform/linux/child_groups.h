// The process groups of the captured children, ended together with the program: at exit, at
// quick_exit (the window's close) and on SIGTERM, SIGINT, SIGHUP or SIGQUIT. Each group is led by a
// script holder (script_holder/), a child subreaper that outlives every process of its group: while
// the program has not reaped it, no other process can take the group's id.
#pragma once

#include <sys/types.h>

#include <functional>

#include "core/result.h"

namespace qc {

// Runs `start`, a posix_spawn of a holder that makes it the leader of a new session and so of a new
// process group, with the ending signals held back on this thread, and records the group before they
// can arrive here again: no child starts that the program's end would miss. Fails once the program
// is ending; never for want of room in the record. Reaps the holders that have ended since.
Result<pid_t> start_tracked_child(const std::function<Result<pid_t>()>& start);

// Lets go of a holder whose child has ended. One that `is_exiting` (it has no other child) is waited
// for and reaped; one that still holds processes stays recorded until a later start finds it ended.
// Once the program's end has begun, a holder is left a zombie, so that the id it holds stays taken.
void release_tracked_child(pid_t holder, bool is_exiting);

}  // namespace qc
