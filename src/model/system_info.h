// The answer of one system check, in the member order of its JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qc {

struct CpuInfo {
  std::string brand;
  std::uint64_t frequency = 0;  // MHz
  float usage = 0.0f;           // percent busy, 0..100
  std::string vendor_id;
  std::string name;  // "CPU 1", "CPU 2", ...
};

struct DiskInfo {
  std::string name;  // volume label, empty when none
  std::string mount_point;
  std::uint64_t total_space = 0;      // bytes
  std::uint64_t available_space = 0;  // bytes
  bool is_removable = false;
  std::string file_system;
};

struct SystemInfo {
  std::uint64_t total_memory = 0;  // bytes
  std::uint64_t used_memory = 0;   // bytes
  std::string os_name;
  std::vector<CpuInfo> cpus;
  std::vector<DiskInfo> disks;
  std::optional<std::string> seb_version;
  std::optional<std::string> seb_path;
  std::optional<std::string> os_version;
  std::uint64_t screen_width = 0;   // pixels
  std::uint64_t screen_height = 0;  // pixels
  // Absent when the call carried no script list; otherwise one text per script.
  std::optional<std::vector<std::string>> script_output;
};

}  // namespace qc
