/*
 * Picks the Content-Type for an asset body. content_type_for first sniffs the bytes against a
 * fixed list of image, font, PDF and HTML signatures, tried in order with the first match winning.
 * When nothing matches, it falls back to a table keyed by the text after the last dot of the
 * requested path, and a missing or unknown extension gives text/html. The byte checks are done by
 * the helpers above sniffed_type, and no state is kept between calls.
 */
#include "assets/content_type.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace qc {
namespace {

// True when the bytes from `offset` on equal `signature`, each char compared as an unsigned byte
// so that "\x89" matches 0x89; input shorter than offset plus signature never matches.
bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::string_view signature,
                       std::size_t offset = 0) {
  if (bytes.size() < offset + signature.size()) return false;
  return std::equal(signature.begin(), signature.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

// Only a..z are raised, and every other byte passes through unchanged, so the HTML check ignores
// case just for ASCII letters.
char ascii_upper(std::uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : static_cast<char>(byte);
}

bool looks_like_html(std::span<const std::uint8_t> bytes) {
  constexpr std::array<std::string_view, 17> openings = {
      "<!DOCTYPE HTML", "<HTML",  "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE", "<A",
      "<STYLE",         "<TITLE", "<B",    "<BODY",   "<BR",     "<P",  "<!--"};
  // Skips leading space, tab, line feed, form feed and carriage return before looking for an
  // opening tag.
  std::size_t at = 0;
  while (at < bytes.size() &&
         std::string_view(" \t\n\f\r").find(static_cast<char>(bytes[at])) != std::string_view::npos) {
    ++at;
  }
  const auto rest = bytes.subspan(at);
  return std::any_of(openings.begin(), openings.end(), [&](std::string_view opening) {
    // One byte must follow the opening and be '>' or a space: "<p>" and "  <html lang=en>" match,
    // "<pre>" does not, and a body that is exactly "<p" does not.
    if (rest.size() <= opening.size()) return false;
    for (std::size_t i = 0; i < opening.size(); ++i) {
      if (ascii_upper(rest[i]) != opening[i]) return false;
    }
    const auto next = rest[opening.size()];
    return next == '>' || next == ' ';
  });
}

bool looks_like_eot(std::span<const std::uint8_t> bytes) {
  // Embedded OpenType: "LP" magic at offset 34, a known version at offset 8.
  if (bytes.size() < 36 || bytes[34] != 'L' || bytes[35] != 'P') return false;
  const std::array<std::uint8_t, 3> version = {bytes[8], bytes[9], bytes[10]};
  return version == std::array<std::uint8_t, 3>{0x01, 0x00, 0x00} ||
         version == std::array<std::uint8_t, 3>{0x02, 0x00, 0x01} ||
         version == std::array<std::uint8_t, 3>{0x02, 0x00, 0x02};
}

std::optional<std::string_view> sniffed_type(std::span<const std::uint8_t> bytes) {
  using namespace std::string_view_literals;
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1A\n"sv)) return "image/png";
  if (starts_with_bytes(bytes, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with_bytes(bytes, "GIF87a"sv) || starts_with_bytes(bytes, "GIF89a"sv)) return "image/gif";
  // RIFF at the start and WEBP at offset 8, with the four size bytes between them not checked.
  if (starts_with_bytes(bytes, "RIFF"sv) && starts_with_bytes(bytes, "WEBP"sv, 8)) return "image/webp";
  if (starts_with_bytes(bytes, "wOFF"sv)) return "application/font-woff";
  if (starts_with_bytes(bytes, "wOF2"sv)) return "application/font-woff2";
  // The sv literals keep their embedded zero bytes in the length, so this signature is five bytes
  // long and is not cut at the first zero.
  if (starts_with_bytes(bytes, "\x00\x01\x00\x00\x00"sv)) return "application/font-sfnt";
  if (starts_with_bytes(bytes, "OTTO\x00"sv)) return "application/font-sfnt";
  if (looks_like_eot(bytes)) return "application/vnd.ms-fontobject";
  if (starts_with_bytes(bytes, "%PDF-"sv)) return "application/pdf";
  if (looks_like_html(bytes)) return "text/html";
  return std::nullopt;
}

std::string_view type_for_extension(std::string_view asset_path) {
  const std::size_t dot = asset_path.rfind('.');
  // A path with no dot at all, such as "/about", counts as a page.
  if (dot == std::string_view::npos) return "text/html";
  // The last dot anywhere in the path decides, so "/v1.2/app" gives "2/app", which no mapping
  // matches, and the result is text/html. Matching is case-sensitive: "APP.JS" also gives
  // text/html.
  const std::string_view extension = asset_path.substr(dot + 1);
  struct Mapping {
    std::string_view extension;
    std::string_view type;
  };
  constexpr std::array<Mapping, 16> mappings = {{
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  for (const Mapping& mapping : mappings) {
    if (mapping.extension == extension) return mapping.type;
  }
  return "text/html";
}

}  // namespace

std::string_view content_type_for(std::span<const std::uint8_t> bytes, std::string_view asset_path) {
  // An SVG file may start like HTML ("<!-- ... -->"), so its extension decides.
  if (!asset_path.ends_with(".svg")) {
    // A signature beats the extension: PNG bytes requested as "logo.txt" are sent as image/png.
    if (const auto type = sniffed_type(bytes)) return *type;
  }
  return type_for_extension(asset_path);
}

}  // namespace qc
