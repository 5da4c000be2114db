// The Linux facts against this machine's own files and system calls.
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "check/collect_cpu_infos.h"
#include "check/os_version_text.h"
#include "check/system_snapshot.h"
#include "check/volume_list.h"
#include "platform/linux/meminfo.h"
#include "platform/system_facts.h"

namespace qc {
namespace {

// Reads the whole file. An unreadable path gives an empty string, which parse_meminfo then
// rejects.
std::string file_text(const char* path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(RealMachine, OneEntryPerOnlineProcessorWithPlausibleFigures) {
  auto cpus = collect_cpu_infos(SystemSnapshot::take(platform_system_facts()).processors());
  // There must be one entry per online processor as sysconf counts them, and the names start at
  // "CPU 1".
  ASSERT_EQ(cpus.size(), static_cast<std::size_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_EQ(cpus.front().name, "CPU 1");
  for (const CpuInfo& cpu : cpus) {
    // Usage must lie between 0 and 100, and vendor and brand must match on every processor.
    EXPECT_GE(cpu.usage, 0.0f);
    EXPECT_LE(cpu.usage, 100.0f);
    EXPECT_EQ(cpu.vendor_id, cpus.front().vendor_id);
    EXPECT_EQ(cpu.brand, cpus.front().brand);
  }
  EXPECT_FALSE(cpus.front().vendor_id.empty());
}

TEST(RealMachine, TotalMemoryIsMemTotal) {
  auto expected = parse_meminfo(file_text("/proc/meminfo"));
  ASSERT_TRUE(expected.ok());
  MemoryFigures figures = SystemSnapshot::take(platform_system_facts()).memory_figures();
  EXPECT_EQ(figures.total_memory, expected->total_bytes);
  // Used memory must lie strictly between zero and the total.
  EXPECT_GT(figures.used_memory, 0u);
  EXPECT_LT(figures.used_memory, figures.total_memory);
}

TEST(RealMachine, RootVolumeIsListedWithItsStatvfsSizes) {
  auto volumes = list_volumes(platform_system_facts());
  auto root = std::find_if(volumes.begin(), volumes.end(), [](const auto& v) { return v.mount_path == "/"; });
  ASSERT_NE(root, volumes.end());
  struct statvfs figures {};
  ASSERT_EQ(::statvfs("/", &figures), 0);
  // Total size is f_blocks times the fragment size f_frsize, the same product the volume list must
  // give.
  EXPECT_EQ(root->total_bytes, static_cast<std::uint64_t>(figures.f_blocks) * figures.f_frsize);
  EXPECT_FALSE(root->file_system.empty());
  // Free space moves while other tests write; a few MiB either way is the same volume.
  auto free_now = static_cast<std::uint64_t>(figures.f_bfree) * figures.f_frsize;
  EXPECT_NEAR(static_cast<double>(root->free_bytes), static_cast<double>(free_now), 64.0 * 1024 * 1024);
  // Pseudo file systems such as tmpfs and proc must be left out of the list.
  for (const VolumeEntry& volume : volumes) {
    EXPECT_NE(volume.file_system, "tmpfs") << volume.mount_path;
    EXPECT_NE(volume.file_system, "proc") << volume.mount_path;
  }
}

TEST(RealMachine, VersionIsVersionIdAndKernelRelease) {
  struct utsname names {};
  ASSERT_EQ(::uname(&names), 0);
  std::string text = os_version_text(platform_system_facts().os_version_parts());
  // The text after " (" must be exactly the kernel release that uname reports.
  EXPECT_EQ(text.substr(text.find(" (")), std::string(" (") + names.release + ")");
}

TEST(RealMachine, NoDisplayGivesZeroByZero) {
  // An unreachable display name makes the screen query fail, which must give 0 by 0. DISPLAY is
  // put back right after the query so later tests see the original value.
  const char* saved = std::getenv("DISPLAY");
  std::string previous = saved ? saved : "";
  ::setenv("DISPLAY", ":qc-none", 1);
  ScreenSize size = platform_system_facts().primary_screen_size();
  if (saved) {
    ::setenv("DISPLAY", previous.c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  EXPECT_EQ(size.width, 0u);
  EXPECT_EQ(size.height, 0u);
}

}  // namespace
}  // namespace qc
