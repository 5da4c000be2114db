// The compact JSON answer of get_system_info, written straight from the record into one buffer.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "model/system_info.h"

namespace qc {

// Consumes the record. Success: the JSON text the page's call resolves with. Failure: "JSON error: "
// and the writer's description, the text the call is rejected with.
Result<std::string> system_info_to_reply(SystemInfo info);

Result<std::string> serialize_system_info(const SystemInfo& info);

// Write the members "cpus" / "disks" (name, colon, array) into out; stop at the first error.
Status serialize_cpu_list(std::string& out, const std::vector<CpuInfo>& cpus);
Status serialize_disk_list(std::string& out, const std::vector<DiskInfo>& disks);

// Write one object into out.
Status serialize_cpu_info(std::string& out, const CpuInfo& cpu);
Status serialize_disk_info(std::string& out, const DiskInfo& disk);

}  // namespace qc
