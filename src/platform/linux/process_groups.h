// Which process groups still hold running processes besides their leader, read from /proc.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>
#include <vector>

namespace qc {

struct ProcessStat {
  char state = '?';  // 'R', 'S', 'D', 'T', 'Z' (a zombie), ...
  pid_t process_group = 0;
};

// Input, /proc/<pid>/stat:
//   4242 (my (odd) name) S 4200 4242 4242 0 -1 4194560 114 0 0 0 [...]
//   (1)  (2)             (3)(4)  (5)
// The name (2) may hold blanks and parentheses, so the fields after it are found from its last ")".
// Absent when the text does not have that shape.
std::optional<ProcessStat> parse_process_stat(std::string_view text);

// Those of `leaders`, each the unreaped leader of its process group, whose group has no other
// process that runs (zombies do not count). None when /proc cannot be listed.
std::vector<pid_t> groups_left_to_their_leader(const std::vector<pid_t>& leaders);

}  // namespace qc
