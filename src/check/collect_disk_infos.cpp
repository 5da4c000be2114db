/*
 * Builds one DiskInfo per volume entry, in the same order, from its label, mount path, byte
 * totals, removable flag and file system.
 */
#include "check/collect_disk_infos.h"

namespace qc {

std::vector<DiskInfo> collect_disk_infos(std::span<const VolumeEntry> volumes) {
  std::vector<DiskInfo> disks;
  disks.reserve(volumes.size());
  for (const VolumeEntry& volume : volumes) {
    disks.push_back({volume.label, volume.mount_path, volume.total_bytes, volume.free_bytes, volume.removable,
                     volume.file_system});
  }
  return disks;
}

}  // namespace qc
