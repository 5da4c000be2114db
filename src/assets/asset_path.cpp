/*
 * Turns a request path into the key looked up in the asset table: asset_path_for_request trims and
 * decodes it, and asset_key_for_asset_path rebuilds its segments. For example "/assets/a%20b.js/"
 * gives "assets/a b.js", then "/assets/a b.js".
 */
#include "assets/asset_path.h"

#include "assets/asset_table.h"
#include "core/percent_decode.h"
#include "core/utf8_repair.h"

namespace qc {

std::string asset_path_for_request(std::string_view path) {
  // Only one trailing slash is cut: "/" becomes "", and "" then becomes "index.html".
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = repair_utf8(percent_decode(path));
  if (decoded.empty()) return "index.html";
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  return decoded;
}

std::string asset_key_for_asset_path(std::string_view asset_path) {
  std::string key;
  std::size_t start = 0;
  // `<=` lets the segment after the last separator be handled; "a//./b" gives "/a/b".
  while (start <= asset_path.size()) {
    std::size_t end = asset_path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = asset_path.size();
    const std::string_view segment = asset_path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key += '/';
      key += segment;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string asset_key_for_path(std::string_view path) {
  return asset_key_for_asset_path(asset_path_for_request(path));
}

}  // namespace qc
