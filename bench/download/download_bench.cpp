// One download_file of the given address into the temporary folder (TMPDIR), timed in-process, and the
// process's peak resident memory afterwards, which must not follow the file's size.
// Usage: qc_bench_download <url>   Prints: seconds=... bytes=... mib_per_s=... vm_hwm_kib=... log_lines=...
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "check/download.h"

namespace {

class CountingEmitter final : public qc::EventEmitter {
 public:
  void emit(std::string_view, std::string) noexcept override { ++lines; }
  int lines = 0;
};

long vm_hwm_kib() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <url>\n", argv[0]);
    return 2;
  }
  CountingEmitter app;
  const auto start = std::chrono::steady_clock::now();
  auto saved = qc::download_file(app, argv[1]);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!saved) {
    std::fprintf(stderr, "download failed: %s\n", saved.error().c_str());
    return 1;
  }
  std::error_code error;
  const auto bytes = std::filesystem::file_size(*saved, error);
  std::printf("seconds=%.4f bytes=%ju mib_per_s=%.1f vm_hwm_kib=%ld log_lines=%d path=%s\n", seconds,
              static_cast<std::uintmax_t>(bytes), static_cast<double>(bytes) / 1048576.0 / seconds, vm_hwm_kib(),
              app.lines, saved->c_str());
  return 0;
}
