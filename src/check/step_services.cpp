/*
 * Bundles the platform's process runner, folders, HTTP client and file store as references in one
 * StepServices.
 */
#include "check/step_services.h"

namespace qc {

StepServices system_step_services() {
  return {system_process_runner(), system_folders(), system_http_client(), system_file_store()};
}

}  // namespace qc
