// The operating system's raw facts for one system scan: processors, memory, volumes, screen, version.
// Each platform reads them its own way; the scan's rules on top of them live in check/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/cpuid.h"

namespace qc {

// One processor's idle share between the last two samples of an IdleCounters query.
struct IdleReading {
  enum class Kind { value, no_value, no_counter };
  Kind kind = Kind::no_value;
  double idle_percent = 0.0;  // only for Kind::value
};

// Per-processor idle-time counters, sampled on demand (PDH "% Idle Time" on Windows, /proc/stat on
// Linux). Owned by one snapshot; not shared between threads.
class IdleCounters {
 public:
  virtual ~IdleCounters() = default;
  // Takes one sample of every processor's counter.
  virtual void collect() = 0;
  // `no_value` until two samples have been taken or when the interval holds no time at all.
  virtual IdleReading idle(std::size_t processor) const = 0;
};

struct MemoryStatus {
  std::uint64_t total_bytes = 0;
  std::uint64_t available_bytes = 0;
};

enum class DriveType { fixed, removable, other };

// Label and file-system name, UTF-8 (converted at the platform edge where the OS gives UTF-16).
struct VolumeIdentity {
  std::string label;  // empty when the volume has none
  std::string file_system;
};

// One volume as the OS enumerates it, before the scan's rules choose what is listed.
struct RawVolume {
  std::vector<std::string> mount_paths;
  DriveType drive_type = DriveType::other;
  std::optional<VolumeIdentity> identity;  // absent when the volume information cannot be read
};

struct VolumeSpace {
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;  // free on the volume, not only what the caller may use
};

struct ScreenSize {
  std::uint64_t width = 0;   // physical pixels
  std::uint64_t height = 0;  // physical pixels
};

// The two halves of the "major (build)" version text; either may be empty.
struct OsVersionParts {
  std::string major;
  std::string build;
};

// thread_safe: every member may be called from any thread; a call blocks only on the OS read.
class SystemFacts {
 public:
  virtual ~SystemFacts() = default;

  virtual std::size_t logical_processor_count() = 0;
  // The processor architecture's name, used where CPUID's vendor bytes are not text.
  virtual std::string processor_architecture() = 0;
  virtual std::optional<CpuidRegisters> cpuid(std::uint32_t leaf) = 0;
  // One current frequency per processor, in order; an error when the OS gives none at all.
  virtual Result<std::vector<std::uint64_t>> processor_frequencies_mhz(std::size_t count) = 0;
  virtual Result<std::unique_ptr<IdleCounters>> open_idle_counters(std::size_t count) = 0;

  virtual Result<MemoryStatus> memory_status() = 0;

  // Volumes in the OS's order; an error when enumeration fails from the start.
  virtual Result<std::vector<RawVolume>> volumes() = 0;
  virtual Result<VolumeSpace> volume_space(const std::string& mount_path) = 0;

  // The primary monitor, read at the time of the call; 0 by 0 when there is no display.
  virtual ScreenSize primary_screen_size() = 0;

  virtual OsVersionParts os_version_parts() = 0;
};

// The running platform's facts; lives for the whole process.
SystemFacts& platform_system_facts();

}  // namespace qc
