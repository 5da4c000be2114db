/*
 * Reduces an address to scheme, "://" and authority in lower case, or "" when no authority can be
 * taken.
 */
#include "host/uri_origin.h"

#include <algorithm>
#include <cctype>

namespace qc {

std::string uri_origin(std::string_view uri) {
  auto colon = uri.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  auto rest = uri.substr(colon + 3);
  auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  // User information would let "qc://localhost@evil" pass for ours.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return {};
  std::string origin = std::string(uri.substr(0, colon)) + "://" + std::string(authority);
  std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char c) { return std::tolower(c); });
  return origin;
}

}  // namespace qc
