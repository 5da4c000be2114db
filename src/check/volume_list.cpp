/*
 * Turns the volume list from SystemFacts into one VolumeEntry per mount path, asking for each
 * path's space separately. A volume with two mount paths gives two entries with the same label and
 * file system. A failed space query leaves that entry's sizes at 0 without dropping it.
 */
#include "check/volume_list.h"

namespace qc {

std::vector<VolumeEntry> list_volumes(SystemFacts& facts) {
  std::vector<VolumeEntry> entries;
  auto volumes = facts.volumes();
  if (!volumes) return entries;
  for (const RawVolume& volume : *volumes) {
    if (volume.drive_type == DriveType::other || !volume.identity) continue;
    for (const std::string& path : volume.mount_paths) {
      VolumeEntry entry{volume.identity->label,
                        volume.identity->file_system,
                        path,
                        0,
                        0,
                        volume.drive_type == DriveType::removable};
      if (auto space = facts.volume_space(path)) {
        entry.total_bytes = space->total_bytes;
        entry.free_bytes = space->free_bytes;
      }
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

}  // namespace qc
