/*
 * Hands a URL to the desktop's default handler through GIO. On failure it returns GIO's message,
 * or "no handler for" plus the URL when GIO gives none.
 */
#include "host/system_opener.h"

#include <gio/gio.h>

#include <string>

namespace qc {

Status open_with_default_handler(std::string_view url) {
  std::string address(url);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
    std::string message = error ? error->message : "no handler for " + address;
    g_clear_error(&error);
    return Error{message};
  }
  return success();
}

}  // namespace qc
