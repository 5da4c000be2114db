// The key the bridge script sends with every call. Only the script that the host puts into the
// app's main frame knows it, so no other frame or document can call commands, whatever headers the
// engine adds or leaves out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qc {

// 256 bits from the system's random source.
inline constexpr std::size_t kCallKeyBytes = 32;

// The key as it travels: lower-case hex of `random_bytes`.
std::string call_key_text(std::span<const std::uint8_t> random_bytes);

// True when `given` is `expected`; the time taken depends on the lengths only, so that timing tells
// a caller nothing about how much of a guess was right.
bool same_call_key(std::string_view expected, std::string_view given) noexcept;

}  // namespace qc
