/*
 * Tests the asset table. It checks the embedded table against the QC_ASSET_FIXTURES folder,
 * exact-key lookup and per-page policy hashes. It also checks read_asset on tables made by
 * TableBuilder, where a large stream comes back whole and damaged streams read as misses.
 */
#include "assets/asset_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "brotli_fixture.h"

namespace qc {
namespace {

// Reads the file whole in binary; a file that cannot be opened yields no bytes.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAssets, EveryFileComesBackByteForByteUnderItsKey) {
  const std::filesystem::path folder = QC_ASSET_FIXTURES;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // The key is a slash plus the path relative to the folder with forward slashes, so
    // assets/index-fixture.js becomes /assets/index-fixture.js.
    const std::string key = "/" + entry.path().lexically_relative(folder).generic_string();
    const auto bytes = read_asset(embedded_assets(), key);
    ASSERT_TRUE(bytes) << key;
    EXPECT_EQ(*bytes, file_bytes(entry.path())) << key;
  }
  // Matching counts show the table holds no entries beyond the fixture files.
  EXPECT_EQ(embedded_assets().entries.size(), files);
}

TEST(EmbeddedAssets, AnswersOnlyExactKeys) {
  const AssetTable& table = embedded_assets();
  ASSERT_NE(find_asset(table, "/index.html"), nullptr);
  EXPECT_EQ(find_asset(table, "/index.html")->asset_key, "/index.html");
  // Lookup is exact: it adds no leading slash, folds no case, trims no trailing slash and matches
  // no prefix.
  for (const char* key : {"index.html", "/Index.html", "/index.html/", "/index.htm"}) {
    EXPECT_EQ(find_asset(table, key), nullptr) << key;
  }
  // A twelve-unit key with an embedded zero must not match as if the text stopped at the zero.
  EXPECT_EQ(find_asset(table, std::string_view("/index.html\0", 12)), nullptr);
  EXPECT_EQ(find_asset(AssetTable{}, "/index.html"), nullptr);
  EXPECT_FALSE(read_asset(table, "/missing.js"));
}

TEST(EmbeddedAssets, HashesThePageScriptForEveryHtmlPage) {
  const auto hashes = policy_hashes_for(embedded_assets(), "/index.html");
  ASSERT_EQ(hashes.size(), 1u);
  // The source is in quoted policy form. Its 53 characters are 'sha256- (8), 44 base64 characters
  // and the closing quote.
  EXPECT_EQ(hashes[0].directive, PolicyHash::Directive::script);
  // openssl dgst -sha256 -binary tests/fixtures/assets/assets/index-fixture.js | base64
  EXPECT_EQ(hashes[0].source, "'sha256-eElWkC49bIvobCd3OUhbLGA7Ua23bJ4YbELoUM4D9IU='");
  EXPECT_EQ(hashes[0].source.size(), 53u);
}

TEST(ReadAsset, DecompressesFilesLargerThanOneStep) {
  std::string text;
  // The varied numbers keep the text from compressing to almost nothing, so the output well
  // exceeds a single decoding step.
  for (int i = 0; text.size() < 300'000; ++i) text += "line " + std::to_string(i * 7919 % 100'003) + "\n";
  test::TableBuilder builder;
  builder.add_text("/big.txt", text);
  const auto bytes = read_asset(builder.table(), "/big.txt");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(test::as_text(*bytes), text);
}

TEST(ReadAsset, TruncatedCorruptOrOverlongStreamsAreMisses) {
  std::string text;
  for (int i = 0; i < 20'000; ++i) text += std::to_string(i * 31337 % 65'521) + ",";
  const std::vector<std::uint8_t> good = test::brotli(text);
  ASSERT_GT(good.size(), 100u);

  std::vector<std::uint8_t> corrupt = good;
  // Overwriting the first 16 bytes damages the stream from its start.
  for (std::size_t i = 0; i < 16; ++i) corrupt[i] = 0xFF;
  std::vector<std::uint8_t> overlong = good;
  // A stray byte after a complete stream must also count as a miss.
  overlong.push_back(0);

  test::TableBuilder builder;
  builder.add("/corrupt", corrupt).add("/overlong", overlong).add("/empty", {});
  // Cuts the stream at one byte, at half, and at one byte short of the end.
  for (const std::size_t cut : {std::size_t{1}, good.size() / 2, good.size() - 1}) {
    builder.add("/cut-" + std::to_string(cut),
                {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)});
  }
  const AssetTable& table = builder.table();
  for (const AssetEntry& entry : table.entries) {
    // Asserting the lookup first shows that each miss comes from decoding, not from the key.
    ASSERT_NE(find_asset(table, entry.asset_key), nullptr);
    EXPECT_FALSE(read_asset(table, entry.asset_key)) << entry.asset_key;
  }
}

TEST(PolicyHashesFor, AddsThePagesOwnHashesAfterTheCommonOnes) {
  const PolicyHash common[] = {{PolicyHash::Directive::script, "'sha256-common'"}};
  const PolicyHash own[] = {{PolicyHash::Directive::style, "'sha256-own'"}};
  const PagePolicyHashes pages[] = {{"/about.html", own}};
  // The table is built from its entries (none here), the common hashes, and the per-page lists.
  const AssetTable table{{}, common, pages};

  const auto about = policy_hashes_for(table, "/about.html");
  ASSERT_EQ(about.size(), 2u);
  EXPECT_EQ(about[0].source, "'sha256-common'");
  EXPECT_EQ(about[1].directive, PolicyHash::Directive::style);
  EXPECT_EQ(about[1].source, "'sha256-own'");
  // A page without its own list gets only the common hashes.
  EXPECT_EQ(policy_hashes_for(table, "/index.html").size(), 1u);
}

}  // namespace
}  // namespace qc
