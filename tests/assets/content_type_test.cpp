/*
 * Checks content_type_for, which decides from the bytes before the path's extension.
 */
#include "assets/content_type.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace qc {
namespace {

using namespace std::string_literals;

// Wraps the text's bytes as unsigned bytes. The s literals in the cases keep embedded zero bytes.
std::string_view type_of(const std::string& bytes, std::string_view path) {
  return content_type_for({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, path);
}

TEST(ContentType, SignaturesComeBeforeTheExtension) {
  // Known signatures win over the extension, and leading whitespace is skipped before an HTML tag.
  // A tag counts only when a delimiter follows it, so <htmlx> and a bare <p fall back to the
  // extension. A .svg path stays SVG whatever its bytes. Paths with an unknown extension or no
  // extension, including a dot only in a folder name, get text/html.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "icon.png", "image/png"},
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "icon.js", "image/png"},
      {"wOFF\0\1\0\0"s, "assets/f.woff", "application/font-woff"},
      {"\0\1\0\0\0\x0F\0\x80"s, "assets/f.ttf", "application/font-sfnt"},
      {"<!doctype html>\n<html>", "assets/missing.js", "text/html"},
      {" \t\r\n\f<HTML lang=\"en\">", "a.css", "text/html"},
      {"<b>bold</b>", "a.txt", "text/html"},
      {"<br>", "a.txt", "text/html"},
      {"<!-- note -->", "a.txt", "text/html"},
      {"<htmlx>", "a.js", "text/javascript"},
      {"<p", "a.css", "text/css"},
      {"<!-- a comment first --><svg/>", "mark.svg", "image/svg+xml"},
      {"\x89PNG\r\n\x1A\n"s, "mark.svg", "image/svg+xml"},
      {"body{}", "a.less", "text/css"},
      {"a,b", "a.csv", "text/csv"},
      {"x", "favicon.ico", "image/vnd.microsoft.icon"},
      {"export {}", "a.mjs", "text/javascript"},
      {"{}", "a.json", "application/json"},
      {"{}", "a.jsonld", "application/ld+json"},
      {"plain", "a.txt", "text/plain"},
      {"plain", "a.bin", "application/octet-stream"},
      {"plain", "README", "text/html"},
      {"plain", "a.unknown", "text/html"},
      {"plain", "dir.v2/file", "text/html"},
  };
  for (const auto& [bytes, path, type] : cases) {
    EXPECT_EQ(type_of(bytes, path), type) << "path: " << path;
  }
}

}  // namespace
}  // namespace qc
