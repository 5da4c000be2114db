/*
 * Names this platform with the fixed lowercase text "windows".
 */
#include "platform/os_name.h"

namespace qc {

std::string_view os_name() noexcept { return "windows"; }

}  // namespace qc
