// The app's own URI scheme: GET requests are the page's files, POST requests are bridge calls.
#pragma once

#include <string>
#include <string_view>

namespace qc {

class App;

inline constexpr std::string_view kAppScheme = "qc";
inline constexpr std::string_view kAppOrigin = "qc://localhost";

// Registers the scheme on the web context (a WebKitWebContext*); `app` outlives it. Calls count as
// the app's own only when they carry `call_key`, the key of the bridge script (host/call_key.h).
void register_app_scheme(void* web_context, App& app, std::string call_key);

}  // namespace qc
