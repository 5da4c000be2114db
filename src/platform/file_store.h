// Files the check writes, verifies and deletes itself (the downloaded setup program).
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "core/result.h"

namespace qc {

// Closed when destroyed.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual Status write_all(std::span<const char> bytes) = 0;
};

// Error texts are the system's message followed by " (os error N)".
class FileStore {
 public:
  virtual ~FileStore() = default;
  // Created when missing, truncated when present; others may read, write and delete it meanwhile.
  virtual Result<std::unique_ptr<FileWriter>> create_or_truncate(const std::filesystem::path& path) = 0;
  virtual Status remove(const std::filesystem::path& path) = 0;
  // The file's SHA-256 digest in lower-case hexadecimal.
  virtual Result<std::string> sha256_hex(const std::filesystem::path& path) = 0;
  // Success only when the file carries a code signature the system trusts; systems without code
  // signatures always fail.
  virtual Status verify_code_signature(const std::filesystem::path& path) = 0;
};

// thread_safe
FileStore& system_file_store();

}  // namespace qc
