#include "host/named_thread.h"

#include <windows.h>

#include <string>

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_error.h"

namespace qc {
namespace {

DWORD WINAPI thread_main(LPVOID argument) {
  (*static_cast<const std::function<void()>*>(argument))();
  return 0;
}

// SetThreadDescription exists from Windows 10 (1607) on; older systems keep the thread unnamed.
void describe(HANDLE thread, std::string_view name) {
  using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = reinterpret_cast<SetThreadDescriptionFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set_description != nullptr) set_description(thread, wide_from_utf8(name).c_str());
}

}  // namespace

Status run_and_join_thread(std::string_view name, std::size_t stack_bytes, const std::function<void()>& body) {
  // Without STACK_SIZE_PARAM_IS_A_RESERVATION the size is only the first commit, and the stack
  // keeps the executable's default reservation (1 MiB). Suspended, so the name is there from the start.
  UniqueHandle thread(CreateThread(nullptr, stack_bytes, thread_main, const_cast<std::function<void()>*>(&body),
                                   CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread) return Error{last_error_text()};
  describe(thread.get(), name);
  ResumeThread(thread.get());
  WaitForSingleObject(thread.get(), INFINITE);
  return success();
}

}  // namespace qc
