// Downloads one file into the temporary folder, streaming it to disk and logging its progress.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "check/step_services.h"
#include "core/event_emitter.h"
#include "core/result.h"

namespace qc {

// The saved file's full path, or the failure text ("Network error: ...", "File error: ...", ...).
// Blocks the calling thread for the whole transfer.
Result<std::filesystem::path> download_file(EventEmitter& app, std::string_view url);
Result<std::filesystem::path> download_file(EventEmitter& app, std::string_view url,
                                            const StepServices& services);

// Everything after the address text's last "/" (query and fragment included).
std::string file_name_from_address(std::string_view url);

// Bytes as megabytes of 1024² with one decimal, an exact tie to even: 262144 gives "0.2".
std::string megabytes_one_decimal(double bytes);

// "404 Not Found"; a code without a standard phrase gets "<unknown status code>".
std::string status_with_reason(long status);

// The 20 % steps of the progress lines; at most one line per step, the highest reached.
class ProgressMilestones {
 public:
  explicit ProgressMilestones(double total_bytes) : total_bytes_(total_bytes) {}
  // The milestone to log after `received_bytes` in total, or 0 when none is due.
  std::uint8_t advance(double received_bytes);

 private:
  double total_bytes_;
  std::uint8_t last_ = 0;
};

}  // namespace qc
