// What the script holder writes to its status pipe, once: how its child ended, or why it never started.
#pragma once

#include <cstdint>

namespace qc {

// The holder's descriptor of the pipe's write end.
constexpr int kStatusFd = 3;

struct StatusRecord {
  enum Kind : std::int32_t { kEnded = 1, kNotStarted = 2 };
  std::int32_t kind = 0;
  std::int32_t value = 0;         // a wait status for kEnded, an errno value for kNotStarted
  std::int32_t holder_exits = 0;  // 1 when nothing else runs under the holder, which then exits
};

}  // namespace qc
