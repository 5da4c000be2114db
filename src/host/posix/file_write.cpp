#include "host/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qc {
namespace {

std::string os_error_text(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

}  // namespace

Status write_file_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string_view shown_path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    return Error{"failed to open file at path: " + std::string(shown_path) + " with error: " + os_error_text(errno)};
  }
  std::size_t written = 0;
  int write_error = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      write_error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && write_error == 0 && errno != EINTR) write_error = errno;
  if (write_error != 0) {
    return Error{"failed to write bytes to file at path: " + std::string(shown_path) +
                 " with error: " + os_error_text(write_error)};
  }
  return success();
}

}  // namespace qc
