#include "host/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace qc {
namespace {

std::string os_error_text(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

Error open_error(std::string_view shown_path, int error) {
  return Error{"failed to open file at path: " + std::string(shown_path) +
               " with error: " + os_error_text(error)};
}

Error write_error(std::string_view shown_path, int error) {
  return Error{"failed to write bytes to file at path: " + std::string(shown_path) +
               " with error: " + os_error_text(error)};
}

// The target opened for writing, without truncating, as an in-place write would open it: a
// read-only file, a folder or a link is refused here with the system's own reason, although a
// rename would replace any of them. O_NONBLOCK: a FIFO without a reader must not hang the save.
// Nothing when there is no target yet.
Result<std::optional<mode_t>> existing_target_mode(const std::filesystem::path& path,
                                                   std::string_view shown_path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<mode_t>();
    return open_error(shown_path, errno);
  }
  struct stat status {};
  int stat_error = ::fstat(fd, &status) == 0 ? 0 : errno;
  ::close(fd);
  if (stat_error != 0) return open_error(shown_path, stat_error);
  return std::optional<mode_t>(status.st_mode & 07777);
}

// O_EXCL never opens an entry that is already there, a link included.
Result<std::pair<int, std::filesystem::path>> create_temporary(const std::filesystem::path& path, mode_t mode,
                                                               std::string_view shown_path) {
  constexpr int kAttempts = 16;
  for (int attempt = 1;; ++attempt) {
    std::filesystem::path temporary = temporary_sibling(path);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return std::pair{fd, std::move(temporary)};
    if (errno != EEXIST || attempt == kAttempts) return open_error(shown_path, errno);
  }
}

// 0 or the errno of the first step that failed; the file is closed in every case.
int write_and_flush(int fd, std::span<const std::uint8_t> bytes, std::optional<mode_t> keep_mode) {
  int error = 0;
  if (keep_mode && ::fchmod(fd, *keep_mode) != 0) error = errno;
  for (std::size_t written = 0; error == 0 && written < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so that after a crash the name holds the old or the new bytes whole.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

}  // namespace

Status write_file_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string_view shown_path) {
  auto existing_mode = existing_target_mode(path, shown_path);
  if (!existing_mode) return Error{existing_mode.error()};
  // A new file is created 0666 less the umask, as a plain create would; an existing file's mode is
  // put back with fchmod, and until then only the owner can read the half-written copy.
  auto temporary = create_temporary(path, existing_mode.value() ? 0600 : 0666, shown_path);
  if (!temporary) return Error{temporary.error()};
  const auto& [fd, temporary_path] = temporary.value();

  int error = write_and_flush(fd, bytes, existing_mode.value());
  if (error == 0 && ::rename(temporary_path.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary_path.c_str());
    return write_error(shown_path, error);
  }
  return success();
}

}  // namespace qc
