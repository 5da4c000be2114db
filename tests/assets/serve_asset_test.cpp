/*
 * Tests serve_asset end to end. Responses must carry exactly a Content-Type header and an
 * Access-Control-Allow-Origin header echoing the origin passed in. Queries and fragments are
 * ignored, and unknown paths fall back through .html and index pages to the start page. Damaged
 * streams are never served in part, and HTML bodies are repaired to valid UTF-8.
 */
#include "assets/asset_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "brotli_fixture.h"

namespace qc {
namespace {

// The origin handed to serve_asset; the expected CORS header repeats it.
constexpr std::string_view origin = "qc://localhost";

// Fixture files are read raw, and served bodies must equal these bytes.
std::string fixture(const std::string& relative) {
  std::ifstream in(std::filesystem::path(QC_ASSET_FIXTURES) / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Headers = std::vector<std::pair<std::string, std::string>>;

// The headers are compared as a vector, so both their order and their count matter.
Headers headers_for(std::string_view type) {
  return {{"Content-Type", std::string(type)}, {"Access-Control-Allow-Origin", std::string(origin)}};
}

struct Case {
  std::string url;
  std::string file;  // fixture that must be served, byte for byte
  std::string type;
};

TEST(ServeAsset, AnswersEveryRequestOfThePage) {
  // Paths that match no asset, such as Index.html, missing-Ab12.js, the ".." forms and
  // ../../etc/passwd, still answer 200 with the start page. Everything from # onward is dropped,
  // so a query after a fragment is ignored too.
  const std::vector<Case> cases = {
      {"qc://localhost/index.html", "index.html", "text/html"},
      {"qc://localhost", "index.html", "text/html"},
      {"qc://localhost/", "index.html", "text/html"},
      {"qc://localhost/assets/index-fixture.js?v=2#top", "assets/index-fixture.js", "text/javascript"},
      {"qc://localhost/assets/index-fixture.js#top?v=2", "assets/index-fixture.js", "text/javascript"},
      {"qc://localhost/assets%2Findex-fixture.js", "assets/index-fixture.js", "text/javascript"},
      {"qc://localhost/assets\\index-fixture.js", "assets/index-fixture.js", "text/javascript"},
      {"qc://localhost/assets/index-fixture.css", "assets/index-fixture.css", "text/css"},
      {"qc://localhost/assets/fixture-font.woff", "assets/fixture-font.woff", "application/font-woff"},
      {"qc://localhost/icon.png", "icon.png", "image/png"},
      {"qc://localhost/icon.png/", "icon.png", "image/png"},
      {"qc://localhost/mark.svg", "mark.svg", "image/svg+xml"},
      {"qc://localhost/Index.html", "index.html", "text/html"},
      {"qc://localhost/assets/missing-Ab12.js", "index.html", "text/html"},
      {"qc://localhost/assets/../index.html", "index.html", "text/html"},
      {"qc://localhost/../../etc/passwd", "index.html", "text/html"},
  };
  for (const Case& c : cases) {
    const AssetResponse response = serve_asset(embedded_assets(), c.url, origin);
    EXPECT_EQ(response.status, 200) << c.url;
    EXPECT_EQ(response.headers, headers_for(c.type)) << c.url;
    EXPECT_EQ(test::as_text(response.body), fixture(c.file)) << c.url;
  }
}

TEST(ServeAsset, TriesHtmlAndIndexFallbacksInOrder) {
  test::TableBuilder builder;
  builder.add_text("/index.html", "<p>start</p>")
      .add_text("/about.html", "<p>about</p>")
      .add_text("/docs/index.html", "<p>docs</p>")
      .add_text("/docs.html", "<p>docs page</p>");
  const AssetTable& table = builder.table();
  // /docs prefers docs.html over docs/index.html, and the trailing slash of /docs/ is dropped
  // first. /docs/index finds docs/index.html, and a path matching nothing gets the start page.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"qc://localhost/about", "<p>about</p>"},     {"qc://localhost/docs", "<p>docs page</p>"},
      {"qc://localhost/docs/", "<p>docs page</p>"}, {"qc://localhost/docs/index", "<p>docs</p>"},
      {"qc://localhost/nothing", "<p>start</p>"},
  };
  for (const auto& [url, body] : cases) {
    const AssetResponse response = serve_asset(table, url, origin);
    EXPECT_EQ(response.status, 200) << url;
    EXPECT_EQ(test::as_text(response.body), body) << url;
    EXPECT_EQ(response.headers, headers_for("text/html")) << url;
  }
}

TEST(ServeAsset, DamagedStreamFallsBackToTheStartPageAndNeverServesPart) {
  std::string script;
  for (int i = 0; i < 5'000; ++i) script += "console.log(" + std::to_string(i * 7 % 1'013) + ");\n";
  std::vector<std::uint8_t> cut = test::brotli(script);
  // Halving the stream leaves a truncated one; flipping bits in its first 16 bytes gives a corrupt
  // one.
  cut.resize(cut.size() / 2);
  std::vector<std::uint8_t> corrupt = test::brotli(script);
  for (std::size_t i = 0; i < 16; ++i) corrupt[i] ^= 0xA5;

  test::TableBuilder builder;
  builder.add_text("/index.html", "<!doctype html><p>start</p>")
      .add("/cut.js", cut)
      .add("/corrupt.js", corrupt);
  const AssetTable& table = builder.table();
  for (const char* url : {"qc://localhost/cut.js", "qc://localhost/corrupt.js"}) {
    const AssetResponse response = serve_asset(table, url, origin);
    EXPECT_EQ(response.status, 200) << url;
    EXPECT_EQ(test::as_text(response.body), "<!doctype html><p>start</p>") << url;
    // The fallback carries the start page's text/html type, not the type the script path would
    // have had.
    EXPECT_EQ(response.headers, headers_for("text/html")) << url;
  }
}

TEST(ServeAsset, HtmlIsMadeValidUtf8AndOtherFilesAreLeftAlone) {
  test::TableBuilder builder;
  builder.add_text("/index.html", "<p>caf\xC3\xA9 \xFF\xFE</p>")
      .add_text("/data.bin", std::string_view("\xFF\xFE\x00\x01", 4));
  const AssetTable& table = builder.table();

  // In HTML each invalid byte, FF and FE, becomes U+FFFD while the valid é is kept. The .bin body
  // is served untouched as application/octet-stream.
  EXPECT_EQ(test::as_text(serve_asset(table, "qc://localhost/", origin).body),
            "<p>caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD</p>");
  const AssetResponse data = serve_asset(table, "qc://localhost/data.bin", origin);
  EXPECT_EQ(test::as_text(data.body), std::string("\xFF\xFE\x00\x01", 4));
  EXPECT_EQ(data.headers, headers_for("application/octet-stream"));
}

TEST(ServeAsset, WithoutAStartPageAnswers500WithTheAssetPath) {
  std::vector<std::uint8_t> broken_start = test::brotli("<p>start</p>");
  // Dropping the last byte makes the start page fail to decode, which must behave like having no
  // start page.
  broken_start.pop_back();
  test::TableBuilder without_start;
  without_start.add_text("/app.js", "1;");
  test::TableBuilder damaged_start;
  damaged_start.add("/index.html", broken_start);

  for (test::TableBuilder* builder : {&without_start, &damaged_start}) {
    const AssetResponse response =
        serve_asset(builder->table(), "qc://localhost/assets/missing.js?x=1", origin);
    EXPECT_EQ(response.status, 500);
    // The 500 body names the requested path without its leading slash or its query.
    EXPECT_EQ(test::as_text(response.body), "asset not found: assets/missing.js");
    EXPECT_EQ(response.headers, headers_for("text/plain"));
  }
  // An empty path is reported as index.html, the page it maps to.
  EXPECT_EQ(test::as_text(serve_asset(without_start.table(), "qc://localhost", origin).body),
            "asset not found: index.html");
}

}  // namespace
}  // namespace qc
