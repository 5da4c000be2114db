// Child processes through CreateProcessW. Each child inherits exactly the handles meant for it (a
// handle list), so a pipe of one check never leaks into another check's child and keeps it open.
// Captured children run in a job that ends them, and what they started, when this process ends; the
// setup program runs outside of it and is left to finish.
#include "platform/process_runner.h"

#include <windows.h>

#include <thread>

#include "platform/program_lookup.h"
#include "platform/windows/child_job.h"
#include "platform/windows/command_line.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_error.h"

namespace qc {
namespace {

// The three standard handles of a child; null where it gets none.
struct ChildStreams {
  UniqueHandle input, output, error;
};

class AttributeList {
 public:
  explicit AttributeList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    ready_ = InitializeProcThreadAttributeList(list_, 1, 0, &size) &&
             UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr);
  }
  ~AttributeList() { DeleteProcThreadAttributeList(list_); }
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;

  bool ready() const { return ready_; }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<HANDLE> handles_;
  std::vector<unsigned char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool ready_ = false;
};

Result<std::filesystem::path> resolve_program(const std::filesystem::path& program) {
  if (program.has_parent_path()) return program;
  auto found = find_program(utf8_from_wide(program.native()), program_search_folders());
  if (!found) return Error{"program not found"};
  return *std::move(found);
}

// `job`: null, or the job the child joins before it runs its first instruction.
Result<UniqueHandle> start_process(const std::filesystem::path& program,
                                   const std::vector<std::string>& arguments, const ChildStreams& streams,
                                   DWORD flags, HANDLE job) {
  auto resolved = resolve_program(program);
  if (!resolved) return Error{resolved.error()};
  std::vector<std::wstring> wide_arguments;
  for (const auto& argument : arguments) wide_arguments.push_back(wide_from_utf8(argument));
  std::wstring command_line = windows_command_line(resolved->native(), wide_arguments);

  std::vector<HANDLE> inherited;
  for (const auto* stream : {&streams.input, &streams.output, &streams.error}) {
    if (*stream) inherited.push_back(stream->get());
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = streams.input.get();
  startup.StartupInfo.hStdOutput = streams.output.get();
  startup.StartupInfo.hStdError = streams.error.get();
  std::optional<AttributeList> attributes;
  if (!inherited.empty()) {
    attributes.emplace(inherited);
    if (!attributes->ready()) return Error{last_error_text()};
    startup.lpAttributeList = attributes->get();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }

  if (job != nullptr) flags |= CREATE_SUSPENDED;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(resolved->c_str(), command_line.data(), nullptr, nullptr, !inherited.empty(), flags, nullptr,
                      nullptr, &startup.StartupInfo, &info)) {
    return Error{last_error_text()};
  }
  UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  if (job != nullptr) {
    // Refused only where this process is itself in a job that allows no other (before Windows 8):
    // the child then runs outside one, rather than the check not running at all.
    AssignProcessToJobObject(job, process.get());
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
      Error error{last_error_text()};
      TerminateProcess(process.get(), 1);
      WaitForSingleObject(process.get(), INFINITE);
      return error;
    }
  }
  return process;
}

Result<int> wait_for_exit(const UniqueHandle& process) {
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return Error{last_error_text()};
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) return Error{last_error_text()};
  return static_cast<int>(code);
}

UniqueHandle inheritable_copy(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return {};
  }
  return UniqueHandle(copy);
}

// Our end stays private; the child's end is inheritable, for the handle list.
Status create_pipe(UniqueHandle& read_end, UniqueHandle& write_end) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 0)) return Error{last_error_text()};
  read_end = UniqueHandle(read);
  write_end = UniqueHandle(write);
  if (!SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0)) return Error{last_error_text()};
  return success();
}

// Until the last writer has closed its end; a broken pipe is that end.
std::string read_to_end(const UniqueHandle& pipe) {
  std::string bytes;
  char buffer[65536];
  DWORD count = 0;
  while (ReadFile(pipe.get(), buffer, sizeof buffer, &count, nullptr) && count > 0) bytes.append(buffer, count);
  return bytes;
}

class WindowsProcessRunner : public ProcessRunner {
 public:
  Result<CapturedProcess> run_captured(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                       ProcessOptions options) override {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    ChildStreams streams;
    streams.input = UniqueHandle(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                             OPEN_EXISTING, 0, nullptr));
    if (!streams.input) return Error{last_error_text()};
    UniqueHandle output_read, error_read;
    if (auto status = create_pipe(output_read, streams.output); !status) return Error{status.error()};
    if (auto status = create_pipe(error_read, streams.error); !status) return Error{status.error()};

    auto process = start_process(program, arguments, streams, options.hidden_console ? CREATE_NO_WINDOW : 0,
                                 captured_children_job());
    // Only the child may hold the writing ends now, or the reads below would never see their end.
    streams = ChildStreams{};
    if (!process) return Error{process.error()};

    CapturedProcess captured;
    std::thread error_reader([&] { captured.standard_error = read_to_end(error_read); });
    captured.standard_output = read_to_end(output_read);
    error_reader.join();
    auto exit_code = wait_for_exit(*process);
    if (!exit_code) return Error{exit_code.error()};
    captured.exit_code = *exit_code;
    return captured;
  }

  Result<int> run_inherited(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
    ChildStreams streams{inheritable_copy(GetStdHandle(STD_INPUT_HANDLE)),
                         inheritable_copy(GetStdHandle(STD_OUTPUT_HANDLE)),
                         inheritable_copy(GetStdHandle(STD_ERROR_HANDLE))};
    auto process = start_process(program, arguments, streams, 0, nullptr);
    if (!process) return Error{process.error()};
    return wait_for_exit(*process);
  }
};

}  // namespace

ProcessRunner& system_process_runner() {
  static WindowsProcessRunner runner;
  return runner;
}

}  // namespace qc
