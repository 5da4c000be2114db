// /proc/self/mountinfo: the mounted file systems of this process's view.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qc {

struct MountInfoLine {
  unsigned major = 0;  // st_dev of the mount; 0 for pseudo, network and some disk file systems (btrfs)
  unsigned minor = 0;
  std::string mount_point;  // octal escapes (\040 for a blank) decoded
  std::string file_system;
  std::string source;  // e.g. /dev/sda1, tmpfs, server:/export
};

// Input, one mount a line:
//   36 35 98:0 /mnt1 /mnt/parent\040dir rw,noatime master:1 - ext3 /dev/root rw,errors=continue
//   (1)(2)(3)   (4)   (5)              (6)      (7)       (8)(9)   (10)      (11)
// The optional fields (7) end at the lone "-". Absent when the line does not have that shape.
std::optional<MountInfoLine> split_mountinfo_line(std::string_view line);

// The kernel's three-digit octal escapes of mountinfo (blank, tab, line feed, backslash).
std::string decode_octal_escapes(std::string_view text);
// udev's \xHH escapes in the names of /dev/disk/by-label.
std::string decode_hex_escapes(std::string_view text);

}  // namespace qc
