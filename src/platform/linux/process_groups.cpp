/*
 * Finds which given process-group leaders are the last live process in their group.
 * groups_left_to_their_leader lists /proc and reads the head of each numeric entry's stat file
 * with read_process_stat, whose text parse_process_stat turns into a state and a group; a leader
 * whose group shows up on any other live process is dropped from the result.
 */
#include "platform/linux/process_groups.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>

namespace qc {
namespace {

std::optional<pid_t> parse_pid(std::string_view text) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  // Whole decimal text above zero only: "42" gives 42, while "0", "42a" and "self" give nothing.
  if (error != std::errc{} || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

// Absent when the process has ended since the listing. Only the head of the line is read: the fields
// wanted come right after the name, which is at most 64 bytes.
std::optional<ProcessStat> read_process_stat(int proc, const char* pid) {
  char path[32];
  std::snprintf(path, sizeof path, "%s/stat", pid);
  // Opened relative to the listed /proc directory's descriptor, so path holds only the entry name
  // and "/stat".
  const int fd = ::openat(proc, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::array<char, 256> head;
  ssize_t read = 0;
  do {
    read = ::read(fd, head.data(), head.size());
  } while (read < 0 && errno == EINTR);
  ::close(fd);
  if (read <= 0) return std::nullopt;
  return parse_process_stat(std::string_view(head.data(), static_cast<std::size_t>(read)));
}

}  // namespace

std::optional<ProcessStat> parse_process_stat(std::string_view text) {
  const auto name_end = text.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  // ") S 4200 4242 ..." : the state, the parent, then the group.
  std::string_view rest = text.substr(name_end + 1);
  std::string_view fields[3];
  for (auto& field : fields) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    field = rest.substr(0, rest.find(' '));
    rest.remove_prefix(field.size());
  }
  if (fields[0].size() != 1) return std::nullopt;
  const auto group = parse_pid(fields[2]);
  if (!group) return std::nullopt;
  return ProcessStat{fields[0][0], *group};
}

std::vector<pid_t> groups_left_to_their_leader(const std::vector<pid_t>& leaders) {
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
  if (!proc) return {};
  std::vector<pid_t> left = leaders;
  // Sorted so that binary_search can test each process's group against the leaders.
  std::sort(left.begin(), left.end());
  std::vector<pid_t> occupied;
  while (const dirent* entry = ::readdir(proc.get())) {
    const auto pid = parse_pid(entry->d_name);
    if (!pid) continue;
    const auto stat = read_process_stat(::dirfd(proc.get()), entry->d_name);
    // Zombies and dead processes are passed over, as is any process that leads its own group, the
    // given leaders among them.
    if (!stat || stat->state == 'Z' || stat->state == 'X' || stat->process_group == *pid) continue;
    if (std::binary_search(left.begin(), left.end(), stat->process_group)) {
      occupied.push_back(stat->process_group);
    }
  }
  // A group may be recorded many times; each leader found in occupied is removed, and the rest
  // keep their sorted order.
  std::erase_if(left, [&](pid_t leader) {
    return std::find(occupied.begin(), occupied.end(), leader) != occupied.end();
  });
  return left;
}

}  // namespace qc
