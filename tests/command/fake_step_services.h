// Scripted processes, downloads and files for the command's tests: an exam browser that is found,
// or missing and installed by a setup program that succeeds or fails.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "check/step_services.h"

namespace qc::testing {

inline constexpr std::string_view kSebPath =
    R"(C:\Program Files\SafeExamBrowser\Application\SafeExamBrowser.exe)";

class FakeProcesses : public ProcessRunner {
 public:
  // The version the probe reports; absent while the exam browser is not installed.
  std::optional<std::string> installed_version;
  std::optional<std::string> version_after_install = "3.9.0.787";  // absent: still not found
  Result<int> setup_exit = 0;
  std::atomic<int> probes{0};
  std::atomic<int> setups{0};
  std::atomic<int> setups_running{0};
  std::atomic<int> most_setups_at_once{0};

  Result<CapturedProcess> run_captured(const std::filesystem::path&,
                                       const std::vector<std::string>& arguments, ProcessOptions) override {
    ++probes;
    std::lock_guard lock(mutex_);
    CapturedProcess process;
    if (installed_version && arguments.size() == 3 && arguments[2].find(kSebPath) != std::string::npos) {
      process.standard_output = *installed_version + "|" + std::string(kSebPath) + "\r\n";
    }
    return process;
  }

  Result<int> run_inherited(const std::filesystem::path&, const std::vector<std::string>&) override {
    ++setups;
    int running = ++setups_running;
    for (int most = most_setups_at_once;
         running > most && !most_setups_at_once.compare_exchange_weak(most, running);) {
    }
    // Long enough for a second installation to overlap, were they not kept apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --setups_running;
    std::lock_guard lock(mutex_);
    if (setup_exit && *setup_exit == 0) installed_version = version_after_install;
    return setup_exit;
  }

 private:
  std::mutex mutex_;
};

class FakeFolders : public Folders {
 public:
  Result<std::filesystem::path> resource_folder() override {
    return std::filesystem::path("/nonexistent/qc");
  }
  Result<std::filesystem::path> temporary_folder() override { return std::filesystem::path("/tmp"); }
};

// Serves ten bytes, or fails to connect when `connect_error` is set.
class FakeHttp : public HttpClient {
 public:
  std::optional<std::string> connect_error;

  HttpOutcome get(std::string_view, HttpReceiver& receiver) override {
    if (connect_error) return {HttpEnd::no_response, *connect_error};
    const std::string body = "0123456789";
    if (!receiver.on_head({200, body.size()})) return {HttpEnd::stopped, {}};
    if (!receiver.on_part(body)) return {HttpEnd::stopped, {}};
    return {HttpEnd::completed, {}};
  }
};

class MemoryWriter : public FileWriter {
 public:
  Status write_all(std::span<const char>) override { return success(); }
};

class FakeFiles : public FileStore {
 public:
  static constexpr std::string_view kDigest =
      "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

  Result<std::unique_ptr<FileWriter>> create_or_truncate(const std::filesystem::path&) override {
    return std::unique_ptr<FileWriter>(std::make_unique<MemoryWriter>());
  }
  Status remove(const std::filesystem::path&) override { return success(); }
  Result<std::string> sha256_hex(const std::filesystem::path&) override { return std::string(kDigest); }
  Status verify_code_signature(const std::filesystem::path&) override { return signature; }

  Status signature = Error{"no signature"};
};

struct FakeSteps {
  FakeProcesses processes;
  FakeFolders folders;
  FakeHttp http;
  FakeFiles files;

  StepServices services() { return StepServices{processes, folders, http, files}; }
};

}  // namespace qc::testing
