#include "platform/windows/child_job.h"

namespace qc {

HANDLE captured_children_job() {
  // Never closed by us: the system closes it as this process ends, and ends the job's processes then.
  static const HANDLE job = []() -> HANDLE {
    HANDLE created = CreateJobObjectW(nullptr, nullptr);
    if (created == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      CloseHandle(created);
      return nullptr;
    }
    return created;
  }();
  return job;
}

}  // namespace qc
