// Names shared by the native side and the script injected into the page.
#pragma once

#include <string_view>

namespace qc {

// The page-side function that receives events: called with {handler, event: {event, id, payload}}.
inline constexpr std::string_view kEventDeliveryFunction = "__QUORVEL_DELIVER__";

// The request header that carries the call key (host/call_key.h) with every call; lower case, as
// the host keeps header names.
inline constexpr std::string_view kCallKeyHeader = "quorvel-call-key";

}  // namespace qc
