// Names shared by the native side and the script injected into the page.
#pragma once

#include <string_view>

namespace qc {

// The page-side function that receives events: called with {handler, event: {event, id, payload}}.
inline constexpr std::string_view kEventDeliveryFunction = "__QUORVEL_DELIVER__";

}  // namespace qc
