// Volumes on Linux: the disk-backed mounts of /proc/self/mountinfo, one per mount path.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/linux/file_system_label.h"
#include "platform/linux/linux_system_facts.h"
#include "platform/linux/mountinfo.h"
#include "platform/linux/text_file.h"

namespace qc {

namespace {

// The block device behind a mount. btrfs and fuseblk report an anonymous st_dev (major 0) in
// mountinfo, so a /dev source that is a block device is asked first.
std::optional<dev_t> block_device_of(const MountInfoLine& mount) {
  struct stat source {};
  if (mount.source.rfind("/dev/", 0) == 0 && ::stat(mount.source.c_str(), &source) == 0 &&
      S_ISBLK(source.st_mode)) {
    return source.st_rdev;
  }
  if (mount.major == 0) return std::nullopt;  // pseudo and network file systems
  return makedev(mount.major, mount.minor);
}

// The sysfs folder of the whole disk that holds `device`; absent when sysfs has no such device.
std::optional<std::string> disk_folder(dev_t device) {
  std::string link = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  char resolved[PATH_MAX];
  if (::realpath(link.c_str(), resolved) == nullptr) return std::nullopt;
  std::string folder = resolved;
  if (::access((folder + "/partition").c_str(), F_OK) == 0) folder.erase(folder.rfind('/'));
  return folder;
}

DriveType drive_type_of(const std::string& disk) {
  std::string name = disk.substr(disk.rfind('/') + 1);
  // Optical drives (sr), RAM disks (ram, zram) are never listed.
  for (const char* prefix : {"sr", "ram", "zram"}) {
    if (name.rfind(prefix, 0) == 0) return DriveType::other;
  }
  return read_trimmed_line(disk + "/removable") == "1" ? DriveType::removable : DriveType::fixed;
}

// File-system labels by device: udev keeps one symlink per label, named with \xHH escapes.
std::map<dev_t, std::string> labels_by_device() {
  std::map<dev_t, std::string> labels;
  const std::string folder = "/dev/disk/by-label";
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return labels;
  while (dirent* entry = ::readdir(directory)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat target {};
    if (::stat((folder + "/" + name).c_str(), &target) == 0 && S_ISBLK(target.st_mode)) {
      labels[target.st_rdev] = decode_hex_escapes(name);
    }
  }
  ::closedir(directory);
  return labels;
}

// udev's link where it has one (no device opened); else the file system itself, where we may read it.
std::string label_of(dev_t device, const std::string& source, const std::map<dev_t, std::string>& by_label) {
  if (auto link = by_label.find(device); link != by_label.end()) return link->second;
  return read_file_system_label(device, source).value_or("");
}

}  // namespace

Result<std::vector<RawVolume>> LinuxSystemFacts::volumes() {
  auto text = read_text_file("/proc/self/mountinfo");
  if (!text) return Error{text.error()};

  // A later mount on the same path hides the earlier one.
  std::vector<MountInfoLine> mounts;
  std::string_view rest = *text;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    auto mount = split_mountinfo_line(line);
    if (!mount) continue;
    std::erase_if(mounts,
                  [&](const MountInfoLine& earlier) { return earlier.mount_point == mount->mount_point; });
    mounts.push_back(std::move(*mount));
  }

  std::map<dev_t, std::string> labels = labels_by_device();
  std::vector<RawVolume> volumes;
  for (MountInfoLine& mount : mounts) {
    if (mount.file_system == "tmpfs" || mount.file_system == "ramfs") continue;
    auto device = block_device_of(mount);
    if (!device) continue;
    auto disk = disk_folder(*device);
    if (!disk) continue;
    RawVolume volume;
    volume.mount_paths.push_back(std::move(mount.mount_point));
    volume.drive_type = drive_type_of(*disk);
    volume.identity = VolumeIdentity{label_of(*device, mount.source, labels), mount.file_system};
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

Result<VolumeSpace> LinuxSystemFacts::volume_space(const std::string& mount_path) {
  struct statvfs figures {};
  if (::statvfs(mount_path.c_str(), &figures) != 0) return Error{std::strerror(errno)};
  return VolumeSpace{static_cast<std::uint64_t>(figures.f_blocks) * figures.f_frsize,
                     static_cast<std::uint64_t>(figures.f_bfree) * figures.f_frsize};
}

}  // namespace qc
