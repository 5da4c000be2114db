/*
 * Breaks a /proc/self/mountinfo line into blank-separated fields, finds the lone "-" after the
 * optional fields, and fills a MountInfoLine from the device field before it and the two fields
 * after it. Both escape decoders copy text byte by byte and share digit_value for their digit
 * checks.
 */
#include "platform/linux/mountinfo.h"

#include <charconv>
#include <vector>

namespace qc {

namespace {

// A field is kept only when end > start, so runs of blanks give no empty fields: "a  b" gives "a"
// and "b".
std::vector<std::string_view> split_blanks(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    if (end > start) fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// Each side of the colon must be wholly a decimal number: "98:0" gives 98 and 0, while "98:" or
// ":0" fail.
bool parse_device(std::string_view field, unsigned& major, unsigned& minor) {
  std::size_t colon = field.find(':');
  if (colon == std::string_view::npos) return false;
  auto first = std::from_chars(field.data(), field.data() + colon, major);
  auto second = std::from_chars(field.data() + colon + 1, field.data() + field.size(), minor);
  return first.ec == std::errc{} && first.ptr == field.data() + colon && second.ec == std::errc{} &&
         second.ptr == field.data() + field.size();
}

int digit_value(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  // Gives -1 for a non-digit or for a digit not below base: '9' with base 8 gives -1.
  return value < base ? value : -1;
}

}  // namespace

std::string decode_octal_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a backslash with three octal digits after it is decoded; any other backslash is copied
    // unchanged.
    if (text[i] == '\\' && i + 3 < text.size() && digit_value(text[i + 1], 8) >= 0 &&
        digit_value(text[i + 2], 8) >= 0 && digit_value(text[i + 3], 8) >= 0) {
      int value =
          digit_value(text[i + 1], 8) * 64 + digit_value(text[i + 2], 8) * 8 + digit_value(text[i + 3], 8);
      out.push_back(static_cast<char>(value));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string decode_hex_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && digit_value(text[i + 2], 16) >= 0 &&
        digit_value(text[i + 3], 16) >= 0) {
      out.push_back(static_cast<char>(digit_value(text[i + 2], 16) * 16 + digit_value(text[i + 3], 16)));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::optional<MountInfoLine> split_mountinfo_line(std::string_view line) {
  std::vector<std::string_view> fields = split_blanks(line);
  // The search starts at the seventh field, so a "-" among the six fixed fields is never taken as
  // the separator.
  std::size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  if (fields.size() < 6 || separator + 2 >= fields.size()) return std::nullopt;
  MountInfoLine entry;
  if (!parse_device(fields[2], entry.major, entry.minor)) return std::nullopt;
  entry.mount_point = decode_octal_escapes(fields[4]);
  entry.file_system = decode_octal_escapes(fields[separator + 1]);
  entry.source = decode_octal_escapes(fields[separator + 2]);
  return entry;
}

}  // namespace qc
