// Processors without CPUID: /proc/cpuinfo's vendor and brand through the scan's own CPUID rules.
#include <gtest/gtest.h>

#include "check/collect_cpu_infos.h"
#include "check/system_snapshot.h"
#include "platform/linux/cpuinfo_identity.h"
#include "scan/fake_system_facts.h"

namespace qc {
namespace {

// The facts of an ARM machine whose CPUID leaves are read as Linux reads them there.
class CpuinfoFacts : public testing::FakeSystemFacts {
 public:
  // The cpuinfo text is parsed once here, and every later cpuid query is answered from that
  // identity instead of the stored leaves. Processor count and frequencies stay the base fake's
  // defaults.
  explicit CpuinfoFacts(std::string_view cpuinfo) : identity_(parse_cpuinfo_identity(cpuinfo)) {
    // aarch64 is the name the scan falls back to when the vendor is not valid UTF-8, as one case
    // below shows.
    architecture = "aarch64";
  }
  std::optional<CpuidRegisters> cpuid(std::uint32_t leaf) override {
    return cpuid_leaf_from_identity(identity_, leaf);
  }

 private:
  CpuinfoIdentity identity_;
};

// Two cores with an implementer and part code but no model name line. The expected brand comes
// from the part code, and the Hardware and Model board lines must not become the brand.
const char* const raspberry_pi_4 =
    "processor\t: 0\n"
    "BogoMIPS\t: 108.00\n"
    "Features\t: fp asimd evtstrm crc32 cpuid\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x0\n"
    "CPU part\t: 0xd08\n"
    "CPU revision\t: 3\n"
    "\n"
    "processor\t: 1\n"
    "BogoMIPS\t: 108.00\n"
    "Features\t: fp asimd evtstrm crc32 cpuid\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x0\n"
    "CPU part\t: 0xd08\n"
    "CPU revision\t: 3\n"
    "\n"
    "Hardware\t: BCM2835\n"
    "Revision\t: c03111\n"
    "Serial\t\t: 10000000b3c1d2e4\n"
    "Model\t\t: Raspberry Pi 4 Model B Rev 1.1\n";

// Same part code, but a model name line is present and takes precedence over the part's name.
const char* const raspberry_pi_4_32_bit =
    "processor\t: 0\n"
    "model name\t: ARMv7 Processor rev 3 (v7l)\n"
    "BogoMIPS\t: 108.00\n"
    "Features\t: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt vfpd32 lpae evtstrm crc32\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 7\n"
    "CPU variant\t: 0x0\n"
    "CPU part\t: 0xd08\n"
    "CPU revision\t: 3\n"
    "\n"
    "Hardware\t: BCM2711\n"
    "Revision\t: c03111\n"
    "Model\t\t: Raspberry Pi 4 Model B Rev 1.1\n";

// A Neoverse-N1 server (Graviton2, Ampere Altra): no board lines at all.
const char* const arm_server =
    "processor\t: 0\n"
    "BogoMIPS\t: 243.75\n"
    "Features\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics fphp asimdhp cpuid asimdrdm lrcpc dcpop "
    "asimddp ssbs\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x3\n"
    "CPU part\t: 0xd0c\n"
    "CPU revision\t: 1\n"
    "\n";

// An Apple M1 under Asahi Linux: a known maker whose cores have no name here.
const char* const apple_m1 =
    "processor\t: 0\n"
    "BogoMIPS\t: 48.00\n"
    "Features\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics fphp asimdhp cpuid asimdrdm jscvt fcma\n"
    "CPU implementer\t: 0x61\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x1\n"
    "CPU part\t: 0x022\n"
    "CPU revision\t: 1\n";

// x86 text carries vendor_id and model name directly, so both pass through unchanged.
const char* const intel_laptop =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "cpu family\t: 6\n"
    "model\t\t: 142\n"
    "model name\t: Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz\n"
    "stepping\t: 10\n"
    "cpu MHz\t\t: 2096.016\n"
    "\n"
    "processor\t: 1\n"
    "vendor_id\t: GenuineIntel\n"
    "model name\t: Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz\n";

// Builds a one-processor block with only a vendor and a model name, for the edge cases of length,
// blanks and encoding.
std::string x86_block(std::string_view vendor, std::string_view model) {
  return "processor\t: 0\nvendor_id\t: " + std::string(vendor) + "\nmodel name\t: " + std::string(model) +
         "\n";
}

TEST(CpuinfoIdentity, VendorAndBrandAsTheScanGivesThem) {
  struct Case {
    const char* what;
    std::string cpuinfo;
    std::string vendor_id;
    std::string brand;
  };
  // The limits come from the leaves: "GenuineIntelPlus" keeps its first 12 bytes, and a 60-byte
  // brand keeps 48. An invalid UTF-8 brand is emptied, while an invalid vendor is replaced by the
  // architecture.
  const Case cases[] = {
      {"Raspberry Pi 4: Arm's code and the core's name, not the board", raspberry_pi_4, "ARM", "Cortex-A72"},
      {"a 32-bit kernel names a model, which wins", raspberry_pi_4_32_bit, "ARM",
       "ARMv7 Processor rev 3 (v7l)"},
      {"an ARM server", arm_server, "ARM", "Neoverse-N1"},
      {"another maker's core has no brand", apple_m1, "Apple", ""},
      {"a maker not named here keeps its code; the part is not Arm's",
       "CPU implementer\t: 0x4d\nCPU part\t: 0xd08\n", "0x4d", ""},
      {"x86", intel_laptop, "GenuineIntel", "Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz"},
      {"blanks at either end stay", x86_block("AuthenticAMD", " AMD Ryzen 7 5800X 8-Core Processor  "),
       "AuthenticAMD", " AMD Ryzen 7 5800X 8-Core Processor  "},
      {"a brand past the 48 bytes of the brand leaves is cut",
       x86_block("GenuineIntel", std::string(60, 'b')), "GenuineIntel", std::string(48, 'b')},
      {"a vendor past the 12 bytes of leaf 0 is cut", x86_block("GenuineIntelPlus", "x"), "GenuineIntel",
       "x"},
      {"a brand that is not UTF-8 is empty", x86_block("GenuineIntel", "Bad \xC3 byte"), "GenuineIntel", ""},
      {"a vendor that is not UTF-8 names the architecture", x86_block("Genuine\xFFntel", "x"), "aarch64",
       "x"},
      {"nothing named, or /proc/cpuinfo unreadable", "", "", ""},
  };
  for (const Case& c : cases) {
    CpuinfoFacts facts(c.cpuinfo);
    // Each case runs through the full snapshot and collection, so the expectations are what a
    // report would carry.
    auto cpus = collect_cpu_infos(SystemSnapshot::take(facts).processors());
    // Two entries come from the base fake's processor count, not from the processor blocks in the
    // text; arm_server has only one block.
    ASSERT_EQ(cpus.size(), 2u) << c.what;
    for (const CpuInfo& cpu : cpus) {
      EXPECT_EQ(cpu.vendor_id, c.vendor_id) << c.what;
      EXPECT_EQ(cpu.brand, c.brand) << c.what;
    }
  }
}

TEST(CpuinfoIdentity, LeavesHoldTheRegistersCpuidWouldGive) {
  CpuinfoIdentity identity{"GenuineIntel", "Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz"};
  auto leaf0 = cpuid_leaf_from_identity(identity, 0);
  ASSERT_TRUE(leaf0.has_value());
  // As an Intel processor gives them: "Genu" in EBX, "ineI" in EDX, "ntel" in ECX.
  EXPECT_EQ(leaf0->ebx, 0x756e6547u);
  EXPECT_EQ(leaf0->edx, 0x49656e69u);
  EXPECT_EQ(leaf0->ecx, 0x6c65746eu);
  // The extended base names 0x80000004, the last of the three brand leaves, as the highest
  // extended leaf.
  EXPECT_EQ(cpuid_leaf_from_identity(identity, 0x80000000)->eax, 0x80000004u);
  EXPECT_EQ(cpuid_leaf_from_identity(identity, 0x80000002)->eax, 0x65746e49u);  // "Inte"
  // The brand is 40 bytes, so bytes 40 to 47, the ECX and EDX of leaf 0x80000004, stay zero.
  EXPECT_EQ(cpuid_leaf_from_identity(identity, 0x80000004)->edx, 0u);           // zero-filled
  // Only leaf 0, the extended base and the brand leaves exist, so any other leaf comes back as
  // nullopt.
  for (std::uint32_t other : {1u, 7u, 0x80000001u, 0x80000005u}) {
    EXPECT_FALSE(cpuid_leaf_from_identity(identity, other).has_value()) << std::hex << other;
  }
  // Without a brand there is no extended base leaf, and without a vendor there is no leaf 0.
  EXPECT_FALSE(cpuid_leaf_from_identity({"ARM", ""}, 0x80000000).has_value());
  EXPECT_FALSE(cpuid_leaf_from_identity({"", "Cortex-A72"}, 0).has_value());
}

}  // namespace
}  // namespace qc
