/*
 * Checks the platform system facts on the machine running the tests: the volumes and free space of
 * drive C:, the processor count, frequencies and idle counters, and the memory status. The values
 * vary by machine, so the tests check relations instead of exact numbers. Those relations are free
 * space within the total, one entry per processor, idle between 0 and 100, and available memory
 * within the total. One exact check compares the total size of C: against a direct Windows call.
 */
#include "platform/windows/system_facts.h"

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace qc {
namespace {

// Wine's drive C: is a folder of the build machine: a fixed volume with a mount path and sizes.
TEST(Volumes, WineDriveCIsAFixedVolumeWithItsSizes) {
  auto& facts = platform_system_facts();
  auto volumes = facts.volumes();
  ASSERT_TRUE(volumes.ok()) << volumes.error();
  const auto drive_c = std::find_if(volumes->begin(), volumes->end(), [](const RawVolume& volume) {
    // A volume counts as drive C: when "C:\" is among its mount paths.
    return std::find(volume.mount_paths.begin(), volume.mount_paths.end(), "C:\\") != volume.mount_paths.end();
  });
  ASSERT_NE(drive_c, volumes->end());
  EXPECT_EQ(drive_c->drive_type, DriveType::fixed);
  ASSERT_TRUE(drive_c->identity.has_value());
  EXPECT_FALSE(drive_c->identity->file_system.empty());

  auto space = facts.volume_space("C:\\");
  ASSERT_TRUE(space.ok()) << space.error();
  EXPECT_GT(space->total_bytes, 0u);
  EXPECT_LE(space->free_bytes, space->total_bytes);

  ULARGE_INTEGER caller_free{}, total{}, total_free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &caller_free, &total, &total_free));
  // The total must match the same figure read directly with GetDiskFreeSpaceExW.
  EXPECT_EQ(space->total_bytes, total.QuadPart);

  // A path on no volume must fail with the operating system's error code in the text.
  auto absent = facts.volume_space("Q:\\no\\such\\volume\\");
  ASSERT_FALSE(absent.ok());
  EXPECT_TRUE(absent.error().find("(os error ") != std::string::npos) << absent.error();
}

TEST(Processors, OneFrequencyAndOneCounterPerProcessor) {
  auto& facts = platform_system_facts();
  const std::size_t count = facts.logical_processor_count();
  ASSERT_GT(count, 0u);
  EXPECT_FALSE(facts.processor_architecture().empty());

  auto frequencies = facts.processor_frequencies_mhz(count);
  // Frequencies may be unavailable; only when they are read must there be one per processor.
  if (frequencies.ok()) {
    EXPECT_EQ(frequencies->size(), count);
  }

  auto counters = facts.open_idle_counters(count);
  ASSERT_TRUE(counters.ok()) << counters.error();
  (*counters)->collect();
  // One sample is no rate yet; a processor beyond the count has no counter at all.
  for (std::size_t i = 0; i < count; ++i) EXPECT_NE((*counters)->idle(i).kind, IdleReading::Kind::value);
  // Index count is one past the last processor.
  EXPECT_EQ((*counters)->idle(count).kind, IdleReading::Kind::no_counter);
  (*counters)->collect();
  for (std::size_t i = 0; i < count; ++i) {
    const IdleReading reading = (*counters)->idle(i);
    if (reading.kind == IdleReading::Kind::value) {
      EXPECT_GE(reading.idle_percent, 0.0);
      EXPECT_LE(reading.idle_percent, 100.0);
    }
  }
}

TEST(Memory, AvailableWithinTotal) {
  auto memory = platform_system_facts().memory_status();
  ASSERT_TRUE(memory.ok()) << memory.error();
  EXPECT_GT(memory->total_bytes, 0u);
  EXPECT_LE(memory->available_bytes, memory->total_bytes);
}

}  // namespace
}  // namespace qc
