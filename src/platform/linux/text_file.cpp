/*
 * Reads small text files whole through raw descriptors, trims a one-line file's trailing blanks,
 * and splits text into line views that point into the caller's text, which must outlive them.
 */
#include "platform/linux/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qc {

Result<std::string> read_text_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{std::strerror(errno)};
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      // A read broken by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      // errno is saved first, since close may overwrite it.
      int error = errno;
      ::close(fd);
      return Error{std::strerror(error)};
    }
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return text;
}

std::string read_trimmed_line(const std::string& path) {
  auto text = read_text_file(path);
  if (!text) return {};
  std::string line = std::move(text).value();
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // For "a\nb\n" the lines are "a" and "b": start reaches 4, the size, so no empty third line
    // follows.
    start = end + 1;
  }
  return lines;
}

}  // namespace qc
