// Watching processes from outside, as the tests of child processes do: /proc reads and polling.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace qc::testing {

// "" when the file cannot be read. Not a stream: a /proc file whose process ends between its opening
// and its reading fails the read, and a stream throws then.
inline std::string read_text(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  ::close(fd);
  return text;
}

// Polls `ready` every 10 ms for up to `seconds`; takes no descriptor of its own.
template <typename Ready>
bool within_seconds(int seconds, Ready ready) {
  for (int tries = 0; tries < seconds * 100; ++tries) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ready();
}

}  // namespace qc::testing
