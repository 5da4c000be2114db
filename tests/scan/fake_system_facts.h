// Scripted system facts for the scan's rules and the command's tests; safe for two checks at once.
#pragma once

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_facts.h"

namespace qc::testing {

// The idle reading of each processor is asked of `reading(processor, sample)`, sample counted from 1.
class FakeIdleCounters : public IdleCounters {
 public:
  using Reading = std::function<IdleReading(std::size_t processor, int sample)>;
  explicit FakeIdleCounters(Reading reading) : reading_(std::move(reading)) {}
  // Each collect advances the sample number. The first idle query after one collect therefore
  // passes sample 1, and a query before any collect passes 0.
  void collect() override { ++samples_; }
  IdleReading idle(std::size_t processor) const override { return reading_(processor, samples_); }

 private:
  Reading reading_;
  int samples_ = 0;
};

// Wraps a percentage as an idle reading of the value kind.
inline IdleReading idle_value(double percent) { return {IdleReading::Kind::value, percent}; }

class FakeSystemFacts : public SystemFacts {
 public:
  std::size_t processors = 2;
  std::string architecture = "x86_64";
  std::map<std::uint32_t, CpuidRegisters> cpuid_leaves;
  // Two 2400 MHz entries match the two default processors; setting nullopt makes the frequency
  // query fail.
  std::optional<std::vector<std::uint64_t>> frequencies = std::vector<std::uint64_t>{2400, 2400};
  int failed_counter_opens = 0;  // this many opens fail before one succeeds
  // Samples 0 and 1 give a default-constructed reading and later samples give 75% idle, so a scan
  // needs at least two collects to see a figure.
  FakeIdleCounters::Reading idle = [](std::size_t, int sample) {
    return sample < 2 ? IdleReading{} : idle_value(75.0);
  };
  // One figure per reading, in order; the last one repeats; nullopt is a failed reading.
  std::vector<std::optional<MemoryStatus>> memory_readings{MemoryStatus{16ull << 30, 10ull << 30}};
  // An empty list by default, so volume enumeration succeeds with nothing; nullopt makes it fail.
  std::optional<std::vector<RawVolume>> raw_volumes = std::vector<RawVolume>{};
  std::map<std::string, VolumeSpace> spaces;
  ScreenSize screen{1920, 1080};
  OsVersionParts os{"12", "6.1.0-28-amd64"};

  // Atomic so that two checks running at once can count calls without a data race.
  std::atomic<int> memory_calls{0};
  std::atomic<int> open_calls{0};

  // Every fake starts with an Intel vendor and brand already in its CPUID leaves.
  FakeSystemFacts() {
    set_vendor("GenuineIntel");
    set_brand("Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz");
  }

  void set_vendor(std::string_view vendor) {
    // Packs up to 12 vendor bytes, zero-filled, into leaf 0 in EBX, EDX, ECX order. EAX 0x16 makes
    // 0x16 the highest standard leaf the cpuid override will answer.
    char bytes[12] = {};
    std::memcpy(bytes, vendor.data(), std::min<std::size_t>(vendor.size(), 12));
    CpuidRegisters leaf{0x16, 0, 0, 0};
    std::memcpy(&leaf.ebx, bytes, 4);
    std::memcpy(&leaf.edx, bytes + 4, 4);
    std::memcpy(&leaf.ecx, bytes + 8, 4);
    cpuid_leaves[0] = leaf;
  }

  // Up to 48 bytes spread over the brand leaves, zero-filled.
  void set_brand(std::string_view brand, std::uint32_t highest_extended_leaf = 0x80000008) {
    char bytes[48] = {};
    std::memcpy(bytes, brand.data(), std::min<std::size_t>(brand.size(), 48));
    // EAX of the extended base leaf bounds the extended range. Passing 0x80000003, for example,
    // makes cpuid hide leaf 0x80000004 even though it is stored.
    cpuid_leaves[0x80000000] = {highest_extended_leaf, 0, 0, 0};
    for (std::uint32_t i = 0; i < 3; ++i) {
      CpuidRegisters leaf;
      // Copies 16 brand bytes over the four registers in member order, so each brand leaf carries
      // 16 consecutive characters.
      std::memcpy(&leaf, bytes + 16 * i, 16);
      cpuid_leaves[0x80000002 + i] = leaf;
    }
  }

  std::size_t logical_processor_count() override { return processors; }
  std::string processor_architecture() override { return architecture; }

  std::optional<CpuidRegisters> cpuid(std::uint32_t leaf) override {
    // A leaf is answered only if its range's base (0 or 0x80000000) is stored and the leaf is no
    // higher than that base's EAX. The max lets the base itself always pass the bound. Leaves
    // inside the range that were never stored still give nullopt.
    auto highest = cpuid_leaves.find(leaf & 0x80000000);
    if (highest == cpuid_leaves.end() || leaf > std::max(highest->second.eax, leaf & 0x80000000)) {
      return std::nullopt;
    }
    auto found = cpuid_leaves.find(leaf);
    return found == cpuid_leaves.end() ? std::nullopt : std::optional(found->second);
  }

  Result<std::vector<std::uint64_t>> processor_frequencies_mhz(std::size_t) override {
    if (!frequencies) return Error{"no power information"};
    return *frequencies;
  }

  Result<std::unique_ptr<IdleCounters>> open_idle_counters(std::size_t) override {
    // open_calls counts every attempt. With failed_counter_opens 2, the first two opens fail and
    // the third succeeds, and each success gets counters driven by a copy of the current idle
    // function.
    if (open_calls++ < failed_counter_opens) return Error{"query cannot be opened"};
    return std::unique_ptr<IdleCounters>(std::make_unique<FakeIdleCounters>(idle));
  }

  Result<MemoryStatus> memory_status() override {
    // Call k uses memory_readings[k], and calls past the end reuse the last entry, so the list
    // must hold at least one entry.
    std::size_t call = static_cast<std::size_t>(memory_calls++);
    const auto& reading = memory_readings[std::min(call, memory_readings.size() - 1)];
    if (!reading) return Error{"no memory status"};
    return *reading;
  }

  Result<std::vector<RawVolume>> volumes() override {
    if (!raw_volumes) return Error{"enumeration failed"};
    return *raw_volumes;
  }

  Result<VolumeSpace> volume_space(const std::string& mount_path) override {
    auto found = spaces.find(mount_path);
    // Only mount paths added to spaces have a size; any other path fails.
    if (found == spaces.end()) return Error{"no such volume"};
    return found->second;
  }

  ScreenSize primary_screen_size() override { return screen; }
  OsVersionParts os_version_parts() override { return os; }
};

}  // namespace qc::testing
