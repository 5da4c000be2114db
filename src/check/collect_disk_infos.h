// The volume entries as the answer's `disks`.
#pragma once

#include <span>
#include <vector>

#include "check/volume_list.h"
#include "model/system_info.h"

namespace qc {

std::vector<DiskInfo> collect_disk_infos(std::span<const VolumeEntry> volumes);

}  // namespace qc
