/* What the script holder writes to its status pipe, once: how its child ended, or why it never
   started. Shared by the holder, which is C, and the program. */
#ifndef QC_SCRIPT_HOLDER_STATUS_RECORD_H
#define QC_SCRIPT_HOLDER_STATUS_RECORD_H

#include <stdint.h>

/* The holder's descriptor of the pipe's write end. */
enum { QC_STATUS_FD = 3 };

enum { QC_STATUS_ENDED = 1, QC_STATUS_NOT_STARTED = 2 };

struct qc_status_record {
  int32_t kind;
  int32_t value;        /* a wait status once ended, an errno value when not started */
  int32_t holder_exits; /* 1 when nothing else runs under the holder, which then exits */
};

#endif
