// A file system's label read from the file system itself, for machines where udev keeps no
// /dev/disk/by-label links (containers, early boot, minimal installs).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace qc {

// The label of the file system on `device` (empty when it has none); absent when the device cannot
// be read, as for a user without read access to it. `source` is the mount's source, used when it
// names the device node.
std::optional<std::string> read_file_system_label(dev_t device, const std::string& source);

}  // namespace qc
