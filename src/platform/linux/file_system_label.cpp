// libblkid's low-level probe: it reads the superblock itself and keeps no cache file.
#include "platform/linux/file_system_label.h"

#include <blkid/blkid.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace qc {

namespace {

struct ProbeFree {
  void operator()(blkid_struct_probe* probe) const { blkid_free_probe(probe); }
};
struct TextFree {
  void operator()(char* text) const { std::free(text); }
};

// The device node: the mount's source when it is that device, else the one blkid finds under /dev.
std::optional<std::string> device_node(dev_t device, const std::string& source) {
  struct stat node {};
  if (source.rfind("/dev/", 0) == 0 && ::stat(source.c_str(), &node) == 0 && S_ISBLK(node.st_mode) &&
      node.st_rdev == device) {
    return source;
  }
  std::unique_ptr<char, TextFree> found(blkid_devno_to_devname(device));
  if (!found) return std::nullopt;
  return std::string(found.get());
}

}  // namespace

std::optional<std::string> read_file_system_label(dev_t device, const std::string& source) {
  auto node = device_node(device, source);
  if (!node) return std::nullopt;
  std::unique_ptr<blkid_struct_probe, ProbeFree> probe(blkid_new_probe_from_filename(node->c_str()));
  if (!probe) return std::nullopt;
  if (blkid_probe_enable_superblocks(probe.get(), 1) != 0 ||
      blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL) != 0) {
    return std::nullopt;
  }
  // 0: one file system found; 1: none; negative: an error or two file systems that contradict.
  if (blkid_do_safeprobe(probe.get()) != 0) return std::nullopt;
  const char* label = nullptr;
  if (blkid_probe_lookup_value(probe.get(), "LABEL", &label, nullptr) != 0 || label == nullptr) return "";
  return std::string(label);
}

}  // namespace qc
