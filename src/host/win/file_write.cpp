#include "host/file_write.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/windows/unique_handle.h"
#include "platform/windows/windows_error.h"

namespace qc {
namespace {

Error open_error(std::string_view shown_path, DWORD error) {
  return Error{"failed to open file at path: " + std::string(shown_path) +
               " with error: " + windows_error_text(error)};
}

Error write_error(std::string_view shown_path, DWORD error) {
  return Error{"failed to write bytes to file at path: " + std::string(shown_path) +
               " with error: " + windows_error_text(error)};
}

// The attributes a replaced file carries over to its successor; read-only never gets this far.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The target opened for writing as an in-place write would open it, so that a read-only, locked or
// folder target, or a missing folder, is refused with the system's own reason although a rename
// might replace it. FILE_FLAG_OPEN_REPARSE_POINT: a link as the last entry is not followed.
// The attributes to keep, or nothing when there is no target yet.
Result<std::optional<DWORD>> existing_target_attributes(const std::filesystem::path& path,
                                                        std::string_view shown_path) {
  HANDLE raw = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  const DWORD open_code = raw == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  UniqueHandle target(raw);
  if (!target) {
    if (open_code == ERROR_FILE_NOT_FOUND) return std::optional<DWORD>();
    return open_error(shown_path, open_code);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(target.get(), &information)) return open_error(shown_path, GetLastError());
  return std::optional<DWORD>(information.dwFileAttributes & kKeptAttributes);
}

// CREATE_NEW never opens an entry that is already there.
Result<std::pair<UniqueHandle, std::filesystem::path>> create_temporary(const std::filesystem::path& path,
                                                                        std::string_view shown_path) {
  constexpr int kAttempts = 16;
  for (int attempt = 1;; ++attempt) {
    std::filesystem::path temporary = temporary_sibling(path);
    UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return std::pair{std::move(file), std::move(temporary)};
    const DWORD code = GetLastError();
    if ((code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || attempt == kAttempts) {
      return open_error(shown_path, code);
    }
  }
}

// ERROR_SUCCESS or the code of the first step that failed; the file is closed in every case.
DWORD write_and_flush(UniqueHandle file, std::span<const std::uint8_t> bytes,
                      std::optional<DWORD> keep_attributes) {
  for (std::size_t written = 0; written < bytes.size();) {
    // WriteFile takes at most a DWORD of bytes per call.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    DWORD count = 0;
    if (!WriteFile(file.get(), bytes.data() + written, chunk, &count, nullptr)) return GetLastError();
    written += count;
  }
  if (keep_attributes && *keep_attributes != 0) {
    FILE_BASIC_INFO basic{};  // zero times stay as they are
    basic.FileAttributes = *keep_attributes;
    if (!SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic)) return GetLastError();
  }
  // Flushed before the rename, so that after a crash the name holds the old or the new bytes whole.
  if (!FlushFileBuffers(file.get())) return GetLastError();
  return ERROR_SUCCESS;
}

}  // namespace

Status write_file_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string_view shown_path) {
  auto kept_attributes = existing_target_attributes(path, shown_path);
  if (!kept_attributes) return Error{kept_attributes.error()};
  auto temporary = create_temporary(path, shown_path);
  if (!temporary) return Error{temporary.error()};
  auto& [file, temporary_path] = temporary.value();

  // One rename that replaces the target: it has the old bytes or the new ones, never a mix.
  DWORD error = write_and_flush(std::move(file), bytes, kept_attributes.value());
  if (error == ERROR_SUCCESS && !MoveFileExW(temporary_path.c_str(), path.c_str(),
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != ERROR_SUCCESS) {
    DeleteFileW(temporary_path.c_str());
    return write_error(shown_path, error);
  }
  return success();
}

}  // namespace qc
