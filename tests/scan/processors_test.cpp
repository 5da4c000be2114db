// The scan's processor rules over scripted facts: names, CPUID texts, frequency and usage fallbacks.
#include <gtest/gtest.h>

#include "check/collect_cpu_infos.h"
#include "check/cpuid_text.h"
#include "check/system_snapshot.h"
#include "scan/fake_system_facts.h"

namespace qc {
namespace {

using testing::FakeSystemFacts;
using testing::idle_value;

// Takes a snapshot of the fake, which reads and then refreshes, and turns its processors into
// CpuInfo entries.
std::vector<CpuInfo> scan_cpus(FakeSystemFacts& facts) {
  return collect_cpu_infos(SystemSnapshot::take(facts).processors());
}

// Brand and vendor come from the fake's defaults and are the same on every processor, and names
// count from 1. Idle readings carry values only from sample 2 on, and usage is 100 less the idle
// share: the processor at index 3, idle 30, shows 70.
TEST(Processors, EightProcessorsShareBrandAndVendorButNotTheirFigures) {
  FakeSystemFacts facts;
  facts.processors = 8;
  facts.frequencies = std::vector<std::uint64_t>{1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700};
  facts.idle = [](std::size_t processor, int sample) {
    return sample < 2 ? IdleReading{} : idle_value(10.0 * static_cast<double>(processor));
  };
  auto cpus = scan_cpus(facts);
  ASSERT_EQ(cpus.size(), 8u);
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    EXPECT_EQ(cpus[i].name, "CPU " + std::to_string(i + 1));
    EXPECT_EQ(cpus[i].brand, "Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz");
    EXPECT_EQ(cpus[i].vendor_id, "GenuineIntel");
    EXPECT_EQ(cpus[i].frequency, 1000 + 100 * i);
    EXPECT_FLOAT_EQ(cpus[i].usage, 100.0f - 10.0f * static_cast<float>(i));
  }
}

TEST(Processors, NoProcessorsGiveAnEmptyList) {
  FakeSystemFacts facts;
  facts.processors = 0;
  EXPECT_TRUE(scan_cpus(facts).empty());
}

// The brand is the bytes up to the first zero byte, or all 48 when there is none, with blanks kept
// at both ends. Bytes that are not valid UTF-8 give an empty brand: a cut sequence, an encoded
// surrogate or an overlong form. So does a highest extended leaf below 0x80000004.
TEST(Processors, BrandBytesFollowTheCpuidRules) {
  struct Case {
    std::string bytes;
    std::uint32_t highest_leaf;
    std::string brand;
  };
  const std::string full(48, 'x');
  const Case cases[] = {
      {"AMD Ryzen 7 5800X 8-Core Processor             ", 0x80000008,
       "AMD Ryzen 7 5800X 8-Core Processor             "},                         // trailing blanks stay
      {"       Intel(R) Xeon(R) CPU", 0x80000008, "       Intel(R) Xeon(R) CPU"},  // leading blanks stay
      {std::string("Cut here\0and not here", 21), 0x80000008, "Cut here"},
      {full, 0x80000004, full},  // no zero byte at all: all 48
      {"Ry\xC3\xA9n", 0x80000008, "Ry\xC3\xA9n"},
      {"Bad \xC3 byte", 0x80000008, ""},
      {"Surrogate \xED\xA0\x80", 0x80000008, ""},
      {"Overlong \xC0\xAF", 0x80000008, ""},
      {"Old processor", 0x80000003, ""},  // brand leaves not offered
  };
  for (const Case& c : cases) {
    FakeSystemFacts facts;
    facts.set_brand(c.bytes, c.highest_leaf);
    auto cpus = scan_cpus(facts);
    // The fake offers two processors by default, and both get the same brand.
    ASSERT_EQ(cpus.size(), 2u);
    EXPECT_EQ(cpus[0].brand, c.brand) << c.bytes;
    EXPECT_EQ(cpus[1].brand, c.brand) << c.bytes;
  }
}

// Each register gives its bytes low byte first until a zero byte, so 0x00414141 yields "AAA". A
// byte that is not text makes the whole vendor nullopt.
TEST(Processors, VendorIsReadInTheRegisterOrderEbxEdxEcx) {
  CpuidRegisters leaf0{0xd, 0x756e6547, 0x6c65746e, 0x49656e69};  // as an Intel processor gives them
  EXPECT_EQ(vendor_from_cpuid(leaf0), "GenuineIntel");
  CpuidRegisters short_vendor{0xd, 0x00414141, 0, 0};
  EXPECT_EQ(vendor_from_cpuid(short_vendor), "AAA");
  CpuidRegisters not_text{0xd, 0x000000FF, 0, 0};
  EXPECT_EQ(vendor_from_cpuid(not_text), std::nullopt);
}

// When the vendor bytes are not text, the entry falls back to the architecture name.
TEST(Processors, VendorThatIsNotTextNamesTheArchitecture) {
  FakeSystemFacts facts;
  facts.set_vendor("Genuine\xFFntel");
  auto cpus = scan_cpus(facts);
  ASSERT_FALSE(cpus.empty());
  EXPECT_EQ(cpus[0].vendor_id, "x86_64");
}

// Sample 1 says idle 90 and every other sample 30. Usage 70 shows it is 100 less the later 30.
TEST(Processors, UsageAndFrequencyComeFromTheRefreshNotTheFirstReading) {
  FakeSystemFacts facts;
  facts.idle = [](std::size_t, int sample) { return idle_value(sample == 1 ? 90.0 : 30.0); };
  auto cpus = scan_cpus(facts);
  ASSERT_EQ(cpus.size(), 2u);
  EXPECT_FLOAT_EQ(cpus[0].usage, 70.0f);
  EXPECT_EQ(cpus[0].frequency, 2400u);
}

// Counter kinds map to fixed usages. No value means fully busy and no counter leaves 0. An idle
// share is narrowed to float before it is taken from 100.
TEST(Processors, UsageFallbacks) {
  struct Case {
    const char* what;
    IdleReading second_sample;
    float usage;
  };
  const Case cases[] = {
      {"a counter without a value counts as fully busy", IdleReading{IdleReading::Kind::no_value, 0}, 100.0f},
      {"a counter that could not be added stays 0", IdleReading{IdleReading::Kind::no_counter, 0}, 0.0f},
      {"an idle machine", idle_value(100.0), 0.0f},
      {"a 64-bit idle share narrowed to 32 bits", idle_value(12.3456789), 100.0f - 12.3456789f},
  };
  for (const Case& c : cases) {
    FakeSystemFacts facts;
    // The lambda holds c by reference; it is only called inside this iteration, while c lives.
    facts.idle = [&](std::size_t, int) { return c.second_sample; };
    auto cpus = scan_cpus(facts);
    ASSERT_EQ(cpus.size(), 2u) << c.what;
    EXPECT_FLOAT_EQ(cpus[1].usage, c.usage) << c.what;
  }
}

// Two failed opens mean the counter query fails both at the snapshot and at the refresh. Usage and
// frequency stay 0, while the CPUID vendor is still filled in.
TEST(Processors, QueryThatCannotBeOpenedLeavesUsageAndFrequencyZero) {
  FakeSystemFacts facts;
  facts.failed_counter_opens = 2;
  auto cpus = scan_cpus(facts);
  ASSERT_EQ(cpus.size(), 2u);
  EXPECT_EQ(facts.open_calls, 2);  // tried again at the refresh
  for (const CpuInfo& cpu : cpus) {
    EXPECT_EQ(cpu.usage, 0.0f);
    EXPECT_EQ(cpu.frequency, 0u);
    EXPECT_EQ(cpu.vendor_id, "GenuineIntel");
  }
}

// Only the refresh's open succeeds, so the counter has a single sample and no value, which counts
// as fully busy. Frequency still comes through.
TEST(Processors, QueryOpenedOnlyAtTheRefreshHasOneSampleAndSoNoValue) {
  FakeSystemFacts facts;
  facts.failed_counter_opens = 1;
  auto cpus = scan_cpus(facts);
  ASSERT_EQ(cpus.size(), 2u);
  EXPECT_EQ(cpus[0].usage, 100.0f);
  EXPECT_EQ(cpus[0].frequency, 2400u);
}

// Without power information only frequency falls back to 0; usage keeps the counter's figure.
TEST(Processors, FailedPowerInformationGivesFrequencyZeroButKeepsUsage) {
  FakeSystemFacts facts;
  facts.frequencies = std::nullopt;
  auto cpus = scan_cpus(facts);
  ASSERT_EQ(cpus.size(), 2u);
  EXPECT_EQ(cpus[0].frequency, 0u);
  EXPECT_FLOAT_EQ(cpus[0].usage, 25.0f);
}

}  // namespace
}  // namespace qc
