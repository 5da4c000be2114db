// Answers one web-view request under the application origin from the embedded table.
#include <string>

#include "assets/asset_path.h"
#include "assets/asset_table.h"
#include "assets/content_type.h"
#include "core/utf8_repair.h"

namespace qc {
namespace {

// The key that answered and its decompressed bytes.
struct Found {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

// The first of the key, key + ".html", key + "/index.html" and "/index.html" that decompresses.
std::optional<Found> look_up_with_fallbacks(const AssetTable& table, const std::string& asset_path) {
  // For an asset path "docs" the keys are built from "docs", "docs.html" and "docs/index.html",
  // followed by the start page.
  const std::string candidates[] = {
      asset_key_for_asset_path(asset_path),
      asset_key_for_asset_path(asset_path + ".html"),
      asset_key_for_asset_path(asset_path + "/index.html"),
      "/index.html",
  };
  for (const std::string& key : candidates) {
    // read_asset also returns nothing for a damaged or truncated stream, so such a key falls
    // through to the next candidate instead of failing the request.
    if (auto bytes = read_asset(table, key)) return Found{key, std::move(*bytes)};
  }
  return std::nullopt;
}

// Passes the HTML bytes through repair_utf8 and copies the returned text back into a byte vector.
std::vector<std::uint8_t> as_valid_utf8(const std::vector<std::uint8_t>& bytes) {
  const std::string text =
      repair_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return {text.begin(), text.end()};
}

}  // namespace

AssetResponse serve_asset(const AssetTable& table, std::string_view url, std::string_view origin) {
  if (const std::size_t cut = url.find_first_of("?#"); cut != std::string_view::npos)
    url = url.substr(0, cut);
  if (url.starts_with(origin)) url.remove_prefix(origin.size());
  const std::string asset_path = asset_path_for_request(url);

  auto found = look_up_with_fallbacks(table, asset_path);
  // Reached only when all four candidates fail, including the start page.
  if (!found) {
    const std::string text = "asset not found: " + asset_path;
    return {500,
            {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", std::string(origin)}},
            {text.begin(), text.end()}};
  }

  // Only bodies whose answering key ends in ".html" are repaired; other files are moved through
  // unchanged.
  std::vector<std::uint8_t> body =
      found->key.ends_with(".html") ? as_valid_utf8(found->bytes) : std::move(found->bytes);
  std::string type(content_type_for(body, asset_path));
  return {200,
          {{"Content-Type", std::move(type)}, {"Access-Control-Allow-Origin", std::string(origin)}},
          std::move(body)};
}

}  // namespace qc
