// The job that every captured child is put in. The system ends the processes in it, with whatever
// they started, when its last handle closes: the one this process holds until it ends, however it ends.
#pragma once

#include <windows.h>

namespace qc {

// thread_safe. Null when the system gives no such job; the children then run outside of one.
HANDLE captured_children_job();

}  // namespace qc
