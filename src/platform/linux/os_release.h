// /etc/os-release: the distribution's identification.
#pragma once

#include <string>
#include <string_view>

namespace qc {

// Input, shell-style assignments, values optionally quoted:
//   PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"
//   VERSION_ID="12"
//   ID=debian
// Gives the value of VERSION_ID without its quotes; empty when there is none.
std::string parse_os_release(std::string_view text);

}  // namespace qc
