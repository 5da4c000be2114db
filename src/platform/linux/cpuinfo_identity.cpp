/*
 * Reads /proc/cpuinfo text for a vendor and a brand, then lays them into CPUID-shaped leaves.
 * parse_cpuinfo_identity keeps the first non-empty value of vendor_id, model name, CPU implementer
 * and CPU part. Without vendor_id, the implementer code is named from a table or kept as raw text.
 * Without a model name, an Arm-implemented core's part code is named from a second table.
 * cpuid_leaf_from_identity packs the vendor into leaf 0 and the brand into leaves 0x80000002 to
 * 0x80000004.
 */
#include "platform/linux/cpuinfo_identity.h"

#include <array>
#include <charconv>

#include "platform/linux/text_file.h"

namespace qc {

namespace {

struct NamedCode {
  unsigned code;
  std::string_view name;
};

// The "CPU implementer" codes of the makers found in Linux machines, named as lscpu names them.
constexpr std::array<NamedCode, 14> implementers{{
    {0x41, "ARM"},
    {0x42, "Broadcom"},
    {0x43, "Cavium"},
    {0x46, "FUJITSU"},
    {0x48, "HiSilicon"},
    {0x4e, "NVIDIA"},
    {0x50, "APM"},
    {0x51, "Qualcomm"},
    {0x53, "Samsung"},
    {0x56, "Marvell"},
    {0x61, "Apple"},
    {0x6d, "Microsoft"},
    {0x70, "Phytium"},
    {0xc0, "Ampere"},
}};

constexpr unsigned arm_implementer = 0x41;

// Arm's own 64-bit cores by "CPU part" (the kernel's list), named as lscpu names them: these cover
// the Raspberry Pis, most boards and phones' chips, and the Neoverse servers.
constexpr std::array<NamedCode, 23> arm_cores{{
    {0xd03, "Cortex-A53"},  {0xd04, "Cortex-A35"},  {0xd05, "Cortex-A55"},  {0xd07, "Cortex-A57"},
    {0xd08, "Cortex-A72"},  {0xd09, "Cortex-A73"},  {0xd0a, "Cortex-A75"},  {0xd0b, "Cortex-A76"},
    {0xd0c, "Neoverse-N1"}, {0xd0d, "Cortex-A77"},  {0xd40, "Neoverse-V1"}, {0xd41, "Cortex-A78"},
    {0xd44, "Cortex-X1"},   {0xd46, "Cortex-A510"}, {0xd47, "Cortex-A710"}, {0xd48, "Cortex-X2"},
    {0xd49, "Neoverse-N2"}, {0xd4d, "Cortex-A715"}, {0xd4e, "Cortex-X3"},   {0xd4f, "Neoverse-V2"},
    {0xd80, "Cortex-A520"}, {0xd81, "Cortex-A720"}, {0xd82, "Cortex-X4"},
}};

// Linear search; a code that is not listed gives an empty view.
template <std::size_t N>
std::string_view name_of(const std::array<NamedCode, N>& table, unsigned code) {
  for (const NamedCode& entry : table) {
    if (entry.code == code) return entry.name;
  }
  return {};
}

// The kernel writes these codes as "0x" and hex digits.
std::optional<unsigned> hex_code(std::string_view text) {
  // Rejects text without the prefix and a bare "0x". Any character after the hex digits also
  // fails, so "0xd08" parses but "0xd08 " does not.
  if (!text.starts_with("0x") || text.size() == 2) return std::nullopt;
  unsigned code = 0;
  auto [ptr, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), code, 16);
  if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
  return code;
}

// Four bytes of `bytes` from `offset` as a little-endian register, zero past the end.
std::uint32_t register_at(std::string_view bytes, std::size_t offset) {
  // The byte at offset lands in the lowest 8 bits. Bytes past the end stay zero, so a 5-byte text
  // fills one register and a single byte of the next.
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

}  // namespace

CpuinfoIdentity parse_cpuinfo_identity(std::string_view text) {
  std::optional<std::string_view> vendor_id, model_name, implementer, part;
  for (const std::string_view line : text_lines(text)) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = line.substr(0, colon);
    while (!key.empty() && (key.back() == '\t' || key.back() == ' ')) key.remove_suffix(1);
    std::string_view value = line.substr(colon + 1);
    // Only one leading space is removed; the rest of the value is kept as written.
    if (value.starts_with(' ')) value.remove_prefix(1);
    // Empty values are skipped, so a later line with the same key can still fill the field.
    if (value.empty()) continue;
    for (auto [name, slot] : {std::pair{"vendor_id", &vendor_id}, std::pair{"model name", &model_name},
                              std::pair{"CPU implementer", &implementer}, std::pair{"CPU part", &part}}) {
      // The first occurrence wins; listings that repeat these keys per processor therefore report
      // the first processor's values.
      if (key == name && !*slot) *slot = value;
    }
  }

  std::string_view implementer_name;
  bool arm_core = false;
  // Only an implementer that parses as a hex code is looked up. arm_core allows the brand to come
  // from Arm's own part table.
  if (auto code = implementer ? hex_code(*implementer) : std::nullopt) {
    implementer_name = name_of(implementers, *code);
    arm_core = *code == arm_implementer;
  }

  CpuinfoIdentity identity;
  if (vendor_id) {
    identity.vendor = *vendor_id;
  } else if (implementer) {
    // An implementer code missing from the table is reported as its raw text, such as "0x..".
    identity.vendor = implementer_name.empty() ? *implementer : implementer_name;
  }
  if (model_name) {
    identity.brand = *model_name;
  } else if (arm_core && part) {
    // With no model name and an implementer other than Arm, the brand stays empty and no brand
    // leaves exist.
    if (auto part_code = hex_code(*part)) identity.brand = name_of(arm_cores, *part_code);
  }
  return identity;
}

std::optional<CpuidRegisters> cpuid_leaf_from_identity(const CpuinfoIdentity& identity, std::uint32_t leaf) {
  if (leaf == 0) {
    // Leaf 0 needs only a vendor; every other leaf needs a brand, even when the vendor is known.
    if (identity.vendor.empty()) return std::nullopt;
    // The vendor is cut to 12 bytes, the three registers of leaf 0. EAX is 0, so no further basic
    // leaf is claimed.
    std::string_view vendor = std::string_view(identity.vendor).substr(0, 12);
    // EBX, EDX, ECX: the order in which CPUID spells "GenuineIntel".
    return CpuidRegisters{0, register_at(vendor, 0), register_at(vendor, 8), register_at(vendor, 4)};
  }
  if (identity.brand.empty()) return std::nullopt;
  // Leaf 0x80000000 reports 0x80000004 as the highest extended leaf, which covers the three brand
  // leaves.
  if (leaf == 0x80000000) return CpuidRegisters{0x80000004, 0, 0, 0};
  if (leaf < 0x80000002 || leaf > 0x80000004) return std::nullopt;
  std::string_view brand = std::string_view(identity.brand).substr(0, 48);
  // Leaf 0x80000003 gives offset 16, so it carries brand bytes 16 to 31. A brand of 48 bytes or
  // more fills every register and leaves no zero byte.
  std::size_t offset = 16 * (leaf - 0x80000002);
  return CpuidRegisters{register_at(brand, offset), register_at(brand, offset + 4),
                        register_at(brand, offset + 8), register_at(brand, offset + 12)};
}

}  // namespace qc
