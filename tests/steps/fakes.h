// Fakes of the platform services for the step tests.
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "check/step_services.h"

namespace qc::testing {

// Records every call in `calls`, then hands out the queued replies front first. Once a queue is
// empty each further call fails with "program not found", so a test queues exactly the replies it
// expects to be used.
class FakeProcessRunner final : public ProcessRunner {
 public:
  struct Call {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    ProcessOptions options;
  };

  // Consumed by run_captured only; run_inherited draws from inherited_replies.
  std::deque<Result<CapturedProcess>> captured_replies;
  std::deque<Result<int>> inherited_replies;
  // Calls of both kinds, in the order they were made; run_inherited calls carry default
  // ProcessOptions.
  std::vector<Call> calls;

  Result<CapturedProcess> run_captured(const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments,
                                       ProcessOptions options) override {
    // Recorded before the queue is checked, so a call that fails for lack of a reply still shows
    // up.
    calls.push_back({program, arguments, options});
    if (captured_replies.empty()) return Error{"program not found"};
    auto reply = std::move(captured_replies.front());
    captured_replies.pop_front();
    return reply;
  }

  Result<int> run_inherited(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments) override {
    calls.push_back({program, arguments, {}});
    if (inherited_replies.empty()) return Error{"program not found"};
    auto reply = std::move(inherited_replies.front());
    inherited_replies.pop_front();
    return reply;
  }
};

// For example, exited(0, "out") gives exit code 0, standard output "out" and empty error output.
inline Result<CapturedProcess> exited(int code, std::string output, std::string error = {}) {
  return CapturedProcess{code, std::move(output), std::move(error)};
}

// Each folder answer is whatever the test assigned, and fails until one is assigned; resource_asks
// counts calls, so a test can check whether the resource folder was asked for.
class FakeFolders final : public Folders {
 public:
  Result<std::filesystem::path> resource = Error{"no resource folder"};
  Result<std::filesystem::path> temporary = Error{"no temporary folder"};
  int resource_asks = 0;

  Result<std::filesystem::path> resource_folder() override {
    ++resource_asks;
    return resource;
  }
  Result<std::filesystem::path> temporary_folder() override { return temporary; }
};

// A fresh, empty folder of the test's own, removed afterwards.
class ScratchFolder {
 public:
  // The name joins the process id and a per-process counter, so the third folder made by pid 4242
  // is qc-steps-4242-2. Any leftover of the same name is removed before the folder is created.
  ScratchFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("qc-steps-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qc::testing
