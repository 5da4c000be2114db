// The scan's memory figures, volume rules, and version text over scripted facts.
#include <gtest/gtest.h>

#include "check/collect_disk_infos.h"
#include "check/os_version_text.h"
#include "check/system_snapshot.h"
#include "check/volume_list.h"
#include "scan/fake_system_facts.h"

namespace qc {
namespace {

using testing::FakeSystemFacts;

// The fake hands out its scripted readings in order. The snapshot reads memory once when taken and
// again at the refresh, so two calls are made and the third reading is never reached. Used memory
// is then 8000 less the second reading's 3000, which is 5000.
TEST(Memory, FiguresAreThoseOfTheRefresh) {
  FakeSystemFacts facts;
  facts.memory_readings = {MemoryStatus{8000, 1000}, MemoryStatus{8000, 3000}, MemoryStatus{8000, 7000}};
  MemoryFigures figures = SystemSnapshot::take(facts).memory_figures();
  EXPECT_EQ(facts.memory_calls, 2);
  EXPECT_EQ(figures.total_memory, 8000u);
  EXPECT_EQ(figures.used_memory, 5000u);
}

// A refresh that fails zeroes both figures, even though the first reading succeeded. A second
// figure larger than the total gives used 0 instead of wrapping around as an unsigned value.
TEST(Memory, FailureAndOddFiguresGiveNoWrapAround) {
  FakeSystemFacts failing;
  failing.memory_readings = {MemoryStatus{8000, 1000}, std::nullopt};
  MemoryFigures none = SystemSnapshot::take(failing).memory_figures();
  EXPECT_EQ(none.total_memory, 0u);
  EXPECT_EQ(none.used_memory, 0u);

  FakeSystemFacts odd;
  odd.memory_readings = {MemoryStatus{8000, 9000}};
  EXPECT_EQ(SystemSnapshot::take(odd).memory_figures().used_memory, 0u);
}

RawVolume volume(std::vector<std::string> paths, DriveType type, std::optional<VolumeIdentity> identity) {
  return RawVolume{std::move(paths), type, std::move(identity)};
}

// Of six volumes, four entries remain. The two mount paths of the Windows volume give one entry
// each, with the same identity. The volume with no path, the one of type other and the one without
// identity give none. H has no entry in spaces, so its sizes stay 0.
TEST(Volumes, OneEntryPerMountPathOfFixedAndRemovableVolumesOnly) {
  FakeSystemFacts facts;
  facts.raw_volumes = std::vector<RawVolume>{
      volume({"C:\\", "D:\\Mounted\\System\\"}, DriveType::fixed, VolumeIdentity{"Windows", "NTFS"}),
      volume({}, DriveType::fixed, VolumeIdentity{"Recovery", "NTFS"}),
      volume({"E:\\"}, DriveType::removable, VolumeIdentity{"", "FAT32"}),
      volume({"F:\\"}, DriveType::other, VolumeIdentity{"DVD", "UDF"}),
      volume({"G:\\"}, DriveType::fixed, std::nullopt),
      volume({"H:\\"}, DriveType::fixed, VolumeIdentity{"Backup", "exFAT"}),
  };
  facts.spaces = {{"C:\\", {500, 200}}, {"D:\\Mounted\\System\\", {500, 200}}, {"E:\\", {64, 60}}};

  auto disks = collect_disk_infos(list_volumes(facts));
  ASSERT_EQ(disks.size(), 4u);
  EXPECT_EQ(disks[0].mount_point, "C:\\");
  EXPECT_EQ(disks[1].mount_point, "D:\\Mounted\\System\\");
  for (int i : {0, 1}) {
    EXPECT_EQ(disks[i].name, "Windows");
    EXPECT_EQ(disks[i].file_system, "NTFS");
    EXPECT_EQ(disks[i].total_space, 500u);
    EXPECT_EQ(disks[i].available_space, 200u);
    EXPECT_FALSE(disks[i].is_removable);
  }
  EXPECT_EQ(disks[2].name, "");
  EXPECT_EQ(disks[2].mount_point, "E:\\");
  EXPECT_TRUE(disks[2].is_removable);
  EXPECT_EQ(disks[2].available_space, 60u);
  // Sizes that cannot be read stay 0, the entry stays.
  EXPECT_EQ(disks[3].mount_point, "H:\\");
  EXPECT_EQ(disks[3].total_space, 0u);
  EXPECT_EQ(disks[3].available_space, 0u);
}

// A failed enumeration (nullopt) yields an empty list, not an error.
TEST(Volumes, FailedEnumerationGivesNoDisks) {
  FakeSystemFacts facts;
  facts.raw_volumes = std::nullopt;
  EXPECT_TRUE(collect_disk_infos(list_volumes(facts)).empty());
}

// The text is the major version, a blank and the build in parentheses; empty parts leave that
// shape in place.
TEST(OsVersion, MajorAndBuildInTheirShape) {
  EXPECT_EQ(os_version_text({"12", "6.1.0-28-amd64"}), "12 (6.1.0-28-amd64)");
  EXPECT_EQ(os_version_text({"11", "22631"}), "11 (22631)");
  EXPECT_EQ(os_version_text({"", "6.1.0"}), " (6.1.0)");
  EXPECT_EQ(os_version_text({"", ""}), " ()");
}

}  // namespace
}  // namespace qc
