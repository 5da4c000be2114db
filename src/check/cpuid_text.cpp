/*
 * Turns CPUID register values into text. Each 32-bit register contributes four bytes, lowest byte
 * first, and the joined bytes are cut at the first zero and kept only when they are valid UTF-8.
 * processor_brand and processor_vendor fetch the leaves through SystemFacts and hand them to the
 * two decoders.
 */
#include "check/cpuid_text.h"

#include <cstdint>

#include "core/utf8_repair.h"

namespace qc {

namespace {

void append_little_endian(std::string& bytes, std::uint32_t value) {
  // Lowest byte first: the value 0x64636261 appends "abcd".
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::string cut_at_zero(std::string bytes) {
  std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  return bytes;
}

}  // namespace

std::string brand_from_cpuid(const std::array<CpuidRegisters, 3>& leaves) {
  std::string bytes;
  for (const CpuidRegisters& leaf : leaves) {
    append_little_endian(bytes, leaf.eax);
    append_little_endian(bytes, leaf.ebx);
    append_little_endian(bytes, leaf.ecx);
    append_little_endian(bytes, leaf.edx);
  }
  bytes = cut_at_zero(std::move(bytes));
  return is_valid_utf8(bytes) ? bytes : std::string{};
}

std::optional<std::string> vendor_from_cpuid(const CpuidRegisters& leaf0) {
  std::string bytes;
  append_little_endian(bytes, leaf0.ebx);
  append_little_endian(bytes, leaf0.edx);
  append_little_endian(bytes, leaf0.ecx);
  bytes = cut_at_zero(std::move(bytes));
  if (!is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

std::string processor_brand(SystemFacts& facts) {
  auto highest = facts.cpuid(0x80000000);
  // EAX of leaf 0x80000000 names the highest extended leaf; when it is below 0x80000004, the three
  // brand leaves are not all available.
  if (!highest || highest->eax < 0x80000004) return {};
  std::array<CpuidRegisters, 3> leaves;
  for (std::uint32_t i = 0; i < 3; ++i) {
    auto leaf = facts.cpuid(0x80000002 + i);
    // A brand needs all three leaves, so any failed query gives an empty brand.
    if (!leaf) return {};
    leaves[i] = *leaf;
  }
  return brand_from_cpuid(leaves);
}

std::string processor_vendor(SystemFacts& facts) {
  auto leaf0 = facts.cpuid(0);
  // The architecture name is used only when vendor_from_cpuid rejects the bytes.
  if (auto vendor = vendor_from_cpuid(leaf0.value_or(CpuidRegisters{}))) return *vendor;
  return facts.processor_architecture();
}

}  // namespace qc
