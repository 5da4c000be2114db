// Volume labels of real file systems: small ext4 images on loop devices, mounted for the test.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/volume_list.h"
#include "platform/system_facts.h"

namespace qc {
namespace {

// exit_code stays -1 when popen fails or the command ends without a normal exit, such as by a
// signal, so callers that test for nonzero treat both as failure.
struct CommandResult {
  int exit_code = -1;
  std::string output;
};

// The command runs through the shell with stderr merged into the captured text, so whatever a
// failing tool prints reaches the skip message.
CommandResult run_command(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = ::pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  while (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
  return result;
}

// Single quotes keep a label with a space, such as "My Label", as one shell argument.
std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

// An ext4 image of its own, attached to a free loop device and mounted under a scratch folder.
class MountedImage {
 public:
  // Empty when the machine gives no loop device or mount; `why_not` then says what failed.
  static std::unique_ptr<MountedImage> make(const std::filesystem::path& folder, const std::string& label,
                                            std::string& why_not) {
    auto image = std::unique_ptr<MountedImage>(new MountedImage(folder));
    std::filesystem::create_directories(image->mount_path_);
    {
      // Opening with "w" makes sure the file exists, so resize_file can grow it to 8 MiB (8 * 1024
      // * 1024 bytes).
      std::FILE* file = std::fopen(image->image_path_.c_str(), "w");
      if (file != nullptr) std::fclose(file);
      std::filesystem::resize_file(image->image_path_, 8 * 1024 * 1024);
    }
    // An empty label passes no -L at all, so that image's file system has no label and the test
    // expects "".
    const std::string label_option = label.empty() ? "" : " -L " + shell_quoted(label);
    if (auto made = run_command("mkfs.ext4 -q -F" + label_option + " " + shell_quoted(image->image_path_));
        made.exit_code) {
      why_not = "mkfs.ext4 failed: " + made.output;
      return nullptr;
    }
    auto attached = run_command("losetup --find --show " + shell_quoted(image->image_path_));
    // rfind at position 0 is a starts-with test, so only output naming a device is taken as one.
    if (attached.exit_code != 0 || attached.output.rfind("/dev/", 0) != 0) {
      why_not = "no loop device: " + attached.output;
      return nullptr;
    }
    // Stored before mounting, so a failed mount still detaches the device when the object is
    // destroyed.
    image->loop_device_ = attached.output;
    if (auto mounted = run_command("mount " + shell_quoted(image->loop_device_) + " " +
                                   shell_quoted(image->mount_path_));
        mounted.exit_code != 0) {
      why_not = "cannot mount a loop device: " + mounted.output;
      return nullptr;
    }
    image->mounted_ = true;
    return image;
  }

  // Unmounting comes before detaching, since a mounted loop device is still in use.
  ~MountedImage() {
    if (mounted_) run_command("umount " + shell_quoted(mount_path_));
    if (!loop_device_.empty()) run_command("losetup -d " + shell_quoted(loop_device_));
  }

  const std::string& mount_path() const { return mount_path_; }

 private:
  explicit MountedImage(const std::filesystem::path& folder)
      : image_path_(folder / "volume.img"), mount_path_(folder / "mount") {}

  std::string image_path_;
  std::string mount_path_;
  std::string loop_device_;
  bool mounted_ = false;
};

TEST(VolumeLabels, AreReadFromTheFileSystemItself) {
  if (::geteuid() != 0) GTEST_SKIP() << "attaching loop devices needs root";
  char folder_template[] = "/tmp/qc-volume-label-XXXXXX";
  ASSERT_NE(::mkdtemp(folder_template), nullptr);
  const std::filesystem::path scratch = folder_template;

  const std::string labels[] = {"My Label", "Prüfung 2024", ""};
  std::vector<std::unique_ptr<MountedImage>> images;
  for (std::size_t i = 0; i < std::size(labels); ++i) {
    std::string why_not;
    images.push_back(MountedImage::make(scratch / std::to_string(i), labels[i], why_not));
    // Clearing the images unmounts and detaches the earlier ones before their folder is deleted.
    if (!images.back()) {
      images.clear();
      std::filesystem::remove_all(scratch);
      GTEST_SKIP() << "loop devices are not available here (" << why_not << ")";
    }
  }

  // One listing after all three mounts; each image is found by mount path, so the order of entries
  // does not matter.
  const std::vector<VolumeEntry> volumes = list_volumes(platform_system_facts());
  for (std::size_t i = 0; i < std::size(labels); ++i) {
    const std::string& path = images[i]->mount_path();
    auto volume = std::find_if(volumes.begin(), volumes.end(),
                               [&](const VolumeEntry& entry) { return entry.mount_path == path; });
    ASSERT_NE(volume, volumes.end()) << path;
    EXPECT_EQ(volume->label, labels[i]) << path;
    EXPECT_EQ(volume->file_system, "ext4") << path;
    EXPECT_FALSE(volume->removable) << path;
  }
  // Images go first, so remove_all never walks into a file system that is still mounted.
  images.clear();
  std::filesystem::remove_all(scratch);
}

}  // namespace
}  // namespace qc
