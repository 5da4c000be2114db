#include "assets/asset_path.h"

#include "assets/asset_table.h"
#include "core/utf8_repair.h"

namespace qc {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" without two hex digits after it stays as it is.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return bytes;
}

}  // namespace

std::string asset_path_for_request(std::string_view path) {
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = repair_utf8(percent_decode(path));
  if (decoded.empty()) return "index.html";
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  return decoded;
}

std::string asset_key_for_asset_path(std::string_view asset_path) {
  std::string key;
  std::size_t start = 0;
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
