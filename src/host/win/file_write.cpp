#include "host/file_write.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/windows/unique_handle.h"
#include "platform/windows/windows_error.h"

namespace qc {

Status write_file_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string_view shown_path) {
  // FILE_FLAG_OPEN_REPARSE_POINT: a link as the last entry is not followed.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) {
    return Error{"failed to open file at path: " + std::string(shown_path) +
                 " with error: " + last_error_text()};
  }
  std::size_t written = 0;
  DWORD write_error = ERROR_SUCCESS;
  while (written < bytes.size()) {
    // WriteFile takes at most a DWORD of bytes per call.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    DWORD count = 0;
    if (!WriteFile(file.get(), bytes.data() + written, chunk, &count, nullptr)) {
      write_error = GetLastError();
      break;
    }
    written += count;
  }
  if (write_error != ERROR_SUCCESS) {
    return Error{"failed to write bytes to file at path: " + std::string(shown_path) +
                 " with error: " + windows_error_text(write_error)};
  }
  return success();
}

}  // namespace qc
