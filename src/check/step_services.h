// The platform services the exam-browser and script steps use, passed together so tests can fake them.
#pragma once

#include "platform/file_store.h"
#include "platform/folders.h"
#include "platform/http_client.h"
#include "platform/process_runner.h"

namespace qc {

struct StepServices {
  ProcessRunner& processes;
  Folders& folders;
  HttpClient& http;
  FileStore& files;
};

// The operating system's services.
StepServices system_step_services();

}  // namespace qc
