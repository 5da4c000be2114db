/* Leads the process group of one captured child for as long as anything of that child runs, so that
   the group's id stays taken by a process of the program's until the program lets it go.
     qc-script-holder PROGRAM [ARGUMENT...]
   Started by the program as the leader of a session of its own, with QC_STATUS_FD the write end of a
   status pipe. Writes one record there as soon as PROGRAM has ended (or failed to start), then reaps
   whatever PROGRAM left behind and exits only when it has no child left: being a child subreaper,
   every process left in its group is its descendant.
   C against musl, statically: it starts for every captured child, and glibc's start-up (its CPUID
   probing traps to the hypervisor in a virtual machine) took longer than the rest of the holder. */
#define _DEFAULT_SOURCE /* POSIX's functions beside strict C */

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/script_holder/status_record.h"

extern char** environ;

static void report(int32_t kind, int32_t value, int32_t holder_exits) {
  const struct qc_status_record record = {kind, value, holder_exits};
  /* The program may be gone; nothing else to tell then. */
  while (write(QC_STATUS_FD, &record, sizeof record) < 0 && errno == EINTR) {
  }
  close(QC_STATUS_FD);
}

/* The captured outputs stay open only for as long as the child and its processes hold them. */
static void let_go_of_standard_streams(void) {
  const int null = open("/dev/null", O_RDWR);
  if (null < 0) return;
  for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
  if (null > 2) close(null);
}

/* The child starts as the program would have started it: default signal handling, nothing blocked. */
static int start(char** argv, pid_t* child) {
  posix_spawnattr_t attributes;
  int error = posix_spawnattr_init(&attributes);
  if (error != 0) return error;
  sigset_t defaults;
  sigset_t none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  error = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
  if (error == 0)
    error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (error == 0) error = posix_spawn(child, argv[0], NULL, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return error;
}

int main(int argc, char** argv) {
  if (argc < 2 || fcntl(QC_STATUS_FD, F_SETFD, FD_CLOEXEC) != 0) return 127;
  signal(SIGPIPE, SIG_IGN);
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    report(QC_STATUS_NOT_STARTED, errno, 1);
    return 127;
  }
  pid_t child = 0;
  const int error = start(argv + 1, &child);
  if (error != 0) {
    report(QC_STATUS_NOT_STARTED, error, 1);
    return 127;
  }
  let_go_of_standard_streams();
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended < 0 && errno == EINTR) continue;
    if (ended < 0) return 0; /* ECHILD: nothing of the child runs any more */
    if (ended != child) continue;
    pid_t other = 0;
    while ((other = waitpid(-1, NULL, WNOHANG)) > 0) {
    }
    /* With no child left none can come, so the program may wait for this exit. */
    const int last = other < 0 && errno == ECHILD;
    report(QC_STATUS_ENDED, status, last);
    if (last) return 0;
  }
}
