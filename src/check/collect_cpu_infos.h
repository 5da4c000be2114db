// The snapshot's processor entries as the answer's `cpus`.
#pragma once

#include <span>
#include <vector>

#include "check/system_snapshot.h"
#include "model/system_info.h"

namespace qc {

std::vector<CpuInfo> collect_cpu_infos(std::span<const ProcessorEntry> processors);

}  // namespace qc
