// Volumes by their GUID paths (FindFirstVolumeW), each with its mount paths, drive type and identity.
#include <windows.h>

#include <string>

#include "platform/windows/system_facts.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_error.h"

namespace qc {
namespace {

constexpr int kMountPathAttempts = 10;
constexpr DWORD kLabelUnits = MAX_PATH + 1;  // 261
constexpr DWORD kFileSystemUnits = 32;

// The mount paths come as a list of zero-terminated texts, ended by one more zero.
std::vector<std::string> mount_paths(const wchar_t* volume) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int attempt = 0; attempt < kMountPathAttempts; ++attempt) {
    DWORD needed = 0;
    if (GetVolumePathNamesForVolumeNameW(volume, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
      std::vector<std::string> paths;
      for (const wchar_t* path = buffer.data(); *path != L'\0'; path += wcslen(path) + 1) {
        paths.push_back(utf8_from_wide(path));
      }
      return paths;
    }
    if (GetLastError() != ERROR_MORE_DATA || needed <= buffer.size()) break;
    buffer.resize(needed);
  }
  return {};
}

DriveType drive_type(const wchar_t* volume, const std::vector<std::string>& paths) {
  UINT type = GetDriveTypeW(volume);
  // Wine answers DRIVE_UNKNOWN for every volume GUID path; a mount path names the same volume.
  if (type == DRIVE_UNKNOWN && !paths.empty()) type = GetDriveTypeW(wide_from_utf8(paths.front()).c_str());
  switch (type) {
    case DRIVE_FIXED: return DriveType::fixed;
    case DRIVE_REMOVABLE: return DriveType::removable;
    default: return DriveType::other;
  }
}

std::optional<VolumeIdentity> identity(const wchar_t* volume) {
  wchar_t label[kLabelUnits] = {};
  wchar_t file_system[kFileSystemUnits] = {};
  if (!GetVolumeInformationW(volume, label, kLabelUnits, nullptr, nullptr, nullptr, file_system,
                             kFileSystemUnits)) {
    return std::nullopt;
  }
  return VolumeIdentity{utf8_from_wide(up_to_first_zero({label, kLabelUnits})),
                        utf8_from_wide(up_to_first_zero({file_system, kFileSystemUnits}))};
}

}  // namespace

Result<std::vector<RawVolume>> WindowsSystemFacts::volumes() {
  wchar_t volume[MAX_PATH + 1] = {};
  HANDLE search = FindFirstVolumeW(volume, MAX_PATH + 1);
  if (search == INVALID_HANDLE_VALUE) return Error{last_error_text()};
  std::vector<RawVolume> found;
  do {
    RawVolume entry;
    entry.mount_paths = mount_paths(volume);
    entry.drive_type = drive_type(volume, entry.mount_paths);
    // Optical and remote drives are not listed, so they are not woken for their identity either.
    if (!entry.mount_paths.empty() && entry.drive_type != DriveType::other) entry.identity = identity(volume);
    found.push_back(std::move(entry));
  } while (FindNextVolumeW(search, volume, MAX_PATH + 1));
  FindVolumeClose(search);
  return found;
}

Result<VolumeSpace> WindowsSystemFacts::volume_space(const std::string& mount_path) {
  ULARGE_INTEGER total{}, total_free{};
  if (!GetDiskFreeSpaceExW(wide_from_utf8(mount_path).c_str(), nullptr, &total, &total_free)) {
    return Error{last_error_text()};
  }
  return VolumeSpace{total.QuadPart, total_free.QuadPart};
}

}  // namespace qc
