/*
 * Checks or repairs UTF-8 with one decoding step. valid_sequence_length accepts only well-formed
 * sequences, narrowing the second byte's range after E0, ED, F0 and F4 to exclude overlong forms,
 * surrogates and code points above U+10FFFF. repair_utf8 copies valid sequences and writes one
 * U+FFFD for each maximal invalid subpart, skipping as many bytes as invalid_length reports.
 * is_valid_utf8 stops at the first invalid sequence.
 */
#include "core/utf8_repair.h"

#include <cstddef>

namespace qc {
namespace {

// Length of the valid sequence starting at `i`, or 0 when the bytes there start an invalid one;
// `invalid_length` then says how many bytes form the maximal subpart to replace.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t i, std::size_t& invalid_length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  invalid_length = 1;
  if (lead < 0x80) return 1;
  std::size_t needed = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) second_low = 0xA0;
    // ED A0 80 fails on A0 with invalid_length 1, so each of the three bytes becomes its own
    // U+FFFD.
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= needed; ++k) {
    if (i + k >= bytes.size()) return 0;
    const unsigned char low = k == 1 ? second_low : 0x80;
    const unsigned char high = k == 1 ? second_high : 0xBF;
    const unsigned char next = byte(i + k);
    if (next < low || next > high) return 0;
    // Grows the invalid subpart with each accepted byte: a trailing E2 82 with nothing after it
    // fails at k = 2 with invalid_length 2, so both bytes become a single U+FFFD.
    invalid_length = k + 1;
  }
  return needed + 1;
}

}  // namespace

std::string repair_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t invalid_length = 0;
    const std::size_t length = valid_sequence_length(bytes, i, invalid_length);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      i += invalid_length;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t invalid_length = 0;
    const std::size_t length = valid_sequence_length(bytes, i, invalid_length);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace qc
