/*
 * Checks asset_key_for_path against a table of paths. An empty or root path maps to /index.html.
 * Escaped and back slashes become slashes, repeated slashes, single dots and trailing slashes are
 * dropped, ".." is kept as written, case is kept, malformed escapes stay literal, and decoded
 * bytes that are not valid UTF-8 become U+FFFD.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "assets/asset_table.h"

namespace qc {
namespace {

TEST(AssetKeyForPath, FollowsTheRequestPathRules) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"/Index.html", "/Index.html"},
      {"/assets%2Findex.js", "/assets/index.js"},
      {"/assets\\index.js", "/assets/index.js"},
      {"/icon.png/", "/icon.png"},
      {"//a//./b/", "/a/b"},
      {"/assets/../index.html", "/assets/../index.html"},
      {"/.", "/"},
      {"%2F", "/"},
      {"/%41%62c", "/Abc"},
      {"/%zz%4%", "/%zz%4%"},
      {"/%e2%82%ac.txt", "/\xE2\x82\xAC.txt"},
      {"/%FF.js", "/\xEF\xBF\xBD.js"},
      {"/%C3.js", "/\xEF\xBF\xBD.js"},
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [path, key] : cases) {
    EXPECT_EQ(asset_key_for_path(path), key) << "path: " << path;
  }
}

}  // namespace
}  // namespace qc
