// The page's files, Brotli-compressed in read-only data, and how the web view's requests are answered from
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qc {

struct AssetEntry {
  std::string_view asset_key;            // "/" + path relative to the page folder, e.g. "/assets/index.js"
  std::span<const std::uint8_t> stream;  // the file as one complete Brotli stream
};

struct PolicyHash {
  enum class Directive { script, style } directive;
  std::string_view source;  // "'sha256-<base64>'"
};

struct PagePolicyHashes {
  std::string_view html_key;
  std::span<const PolicyHash> hashes;
};

// Constant data made at build time. `entries` are sorted by key in byte order, so a lookup is a
// binary search that answers exactly the stored keys.
struct AssetTable {
  std::span<const AssetEntry> entries;
  std::span<const PolicyHash> policy_hashes;  // apply to every HTML page
  std::span<const PagePolicyHashes> page_policy_hashes;
};

const AssetEntry* find_asset(const AssetTable& table, std::string_view key);

// The decompressed file; nothing when the key is missing or its stream is damaged or truncated.
std::optional<std::vector<std::uint8_t>> read_asset(const AssetTable& table, std::string_view key);

// `policy_hashes` followed by the page's own list in `page_policy_hashes`.
std::vector<PolicyHash> policy_hashes_for(const AssetTable& table, std::string_view html_key);

// A request path ("/assets/x.js", "", "assets%2Fx.js") as a table key ("/assets/x.js", "/index.html").
std::string asset_key_for_path(std::string_view path);

struct AssetResponse {
  int status;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// `url` is the full requested address ("qc://localhost/assets/x.js?v=2#top"), `origin` the
// application's origin ("qc://localhost"). Safe to call from any thread.
AssetResponse serve_asset(const AssetTable& table, std::string_view url, std::string_view origin);

// Defined by the generated source of the asset table library that the executable links
// (qc_add_asset_table): the page's table in the program, a fixture table in tests.
const AssetTable& embedded_assets();

}  // namespace qc
