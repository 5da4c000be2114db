// Hands an address to the desktop's default handler for its kind (browser, mail, phone).
#pragma once

#include <string_view>

#include "core/result.h"

namespace qc {

// Never through a shell: the address is one argument, not a command line.
Status open_with_default_handler(std::string_view url);

}  // namespace qc
