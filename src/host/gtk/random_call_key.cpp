#include "host/gtk/random_call_key.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/call_key.h"

namespace qc {

Result<std::string> random_call_key() {
  std::array<std::uint8_t, kCallKeyBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // Blocks only until the kernel's pool is first ready; short reads come from signals.
    ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      int error = errno;
      if (error == EINTR) continue;
      return Error{"cannot make the bridge's call key: " + std::string(std::strerror(error)) + " (os error " +
                   std::to_string(error) + ")"};
    }
    filled += static_cast<std::size_t>(n);
  }
  return call_key_text(bytes);
}

}  // namespace qc
