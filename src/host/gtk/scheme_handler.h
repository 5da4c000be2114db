// The app's own URI scheme: GET requests are the page's files, POST requests are bridge calls.
#pragma once

#include <string_view>

namespace qc {

class App;

inline constexpr std::string_view kAppScheme = "qc";
inline constexpr std::string_view kAppOrigin = "qc://localhost";

// Registers the scheme on the web context (a WebKitWebContext*); `app` outlives it.
void register_app_scheme(void* web_context, App& app);

}  // namespace qc
