#include "host/call_key.h"

namespace qc {

std::string call_key_text(std::span<const std::uint8_t> random_bytes) {
  constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(random_bytes.size() * 2);
  for (std::uint8_t byte : random_bytes) {
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0xF]);
  }
  return text;
}

bool same_call_key(std::string_view expected, std::string_view given) noexcept {
  if (expected.empty() || expected.size() != given.size()) return false;
  // Volatile: every byte is read and folded in, so the loop cannot end at the first difference.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference = static_cast<unsigned char>(difference | (expected[i] ^ given[i]));
  }
  return difference == 0;
}

}  // namespace qc
