/*
 * Finds two folders. The first is the one that holds the running executable, taken after links in
 * its path are resolved. The second is the temporary folder, read through GetTempPath2W when
 * kernel32 exports it and through GetTempPathW otherwise. Both come from one static Folders
 * object.
 */
#include "platform/folders.h"

#include <windows.h>

#include <string>

#include "platform/windows/module_path.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/windows_error.h"

namespace qc {
namespace {

// The final path of an open file: links resolved, in the extended-length form ("\\?\C:\...").
Result<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
  // Access 0 is enough to ask for the final path, and FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW
  // open a folder as well as a file.
  UniqueHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return Error{last_error_text()};
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), VOLUME_NAME_DOS);
    if (length == 0) return Error{last_error_text()};
    // Too small a buffer gives the length needed, zero included.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(length);
  }
}

class WindowsFolders : public Folders {
 public:
  Result<std::filesystem::path> resource_folder() override {
    auto executable = executable_path();
    if (!executable) return Error{last_error_text()};
    auto canonical = canonical_path(*executable);
    if (!canonical) return Error{canonical.error()};
    // The folder part of the resolved executable path, so a linked executable gives the folder of
    // the file it points to.
    return canonical->parent_path();
  }

  Result<std::filesystem::path> temporary_folder() override {
    // GetTempPath2W (Windows 11) gives SYSTEM processes a private folder; older systems lack it.
    using GetTempPath = DWORD(WINAPI*)(DWORD, LPWSTR);
    // The lookup runs once, on the first call; later calls reuse the chosen function.
    static const auto get_temp_path = [] {
      auto newer = reinterpret_cast<GetTempPath>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
      return newer != nullptr ? newer : &GetTempPathW;
    }();
    std::wstring buffer(MAX_PATH + 1, L'\0');
    const DWORD length = get_temp_path(static_cast<DWORD>(buffer.size()), buffer.data());
    // A result above the buffer size reports the size needed; here it is treated as a failure, not
    // retried.
    if (length == 0 || length > buffer.size()) return Error{last_error_text()};
    buffer.resize(length);
    return std::filesystem::path(buffer);
  }
};

}  // namespace

Folders& system_folders() {
  static WindowsFolders folders;
  return folders;
}

}  // namespace qc
