/*
 * Backs the platform file store with Win32 calls. It creates or truncates a file behind a writer
 * that loops WriteFile, deletes files, and forwards signature checks. It hashes a file with
 * SHA-256 by feeding 64 KiB reads to a BCrypt hash object. The store is one function-local static,
 * so every caller of system_file_store shares the same object.
 */
#include "platform/file_store.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/windows/code_signature.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/windows_error.h"

namespace qc {
namespace {

class HandleWriter : public FileWriter {
 public:
  explicit HandleWriter(UniqueHandle file) : file_(std::move(file)) {}

  Status write_all(std::span<const char> bytes) override {
    while (!bytes.empty()) {
      // A span may hold more bytes than one WriteFile call can take in its DWORD count, so each
      // call sends at most 4294967295 bytes.
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
      DWORD written = 0;
      if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr)) return Error{last_error_text()};
      // Advancing by the bytes actually written, not by chunk, keeps a partial write from skipping
      // data; the loop resends the rest.
      bytes = bytes.subspan(written);
    }
    return success();
  }

 private:
  UniqueHandle file_;
};

std::string ntstatus_text(const char* call, NTSTATUS status) {
  char text[96];
  std::snprintf(text, sizeof text, "%s failed (NTSTATUS 0x%08lX)", call, static_cast<unsigned long>(status));
  return text;
}

class Sha256 {
 public:
  // Either step's failure is kept in status_ rather than thrown, so callers must check ready()
  // before add or finish_hex; a failed open leaves hash_ null.
  Sha256() {
    status_ = BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    if (BCRYPT_SUCCESS(status_)) status_ = BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0);
  }
  ~Sha256() {
    // Handles left null by a failed constructor are skipped, and the hash is destroyed before the
    // provider that created it.
    if (hash_ != nullptr) BCryptDestroyHash(hash_);
    if (algorithm_ != nullptr) BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  Status ready() const { return BCRYPT_SUCCESS(status_) ? success() : Status(Error{ntstatus_text("BCrypt", status_)}); }

  Status add(const char* bytes, ULONG count) {
    const NTSTATUS status = BCryptHashData(hash_, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes)), count, 0);
    if (!BCRYPT_SUCCESS(status)) return Error{ntstatus_text("BCryptHashData", status)};
    return success();
  }

  Result<std::string> finish_hex() {
    // A SHA-256 digest is 32 bytes, so the text is always 64 lowercase hex characters.
    std::array<unsigned char, 32> digest{};
    const NTSTATUS status = BCryptFinishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0);
    if (!BCRYPT_SUCCESS(status)) return Error{ntstatus_text("BCryptFinishHash", status)};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : digest) {
      // High nibble first: byte 0xA7 gives "a7".
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 0x0F];
    }
    return hex;
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
  NTSTATUS status_ = 0;
};

class WindowsFileStore : public FileStore {
 public:
  Result<std::unique_ptr<FileWriter>> create_or_truncate(const std::filesystem::path& path) override {
    // CREATE_ALWAYS empties an existing file. The sharing flags let other openers read, write or
    // delete the file while this handle writes it.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Error{last_error_text()};
    return std::unique_ptr<FileWriter>(std::make_unique<HandleWriter>(std::move(file)));
  }

  Status remove(const std::filesystem::path& path) override {
    if (!DeleteFileW(path.c_str())) return Error{last_error_text()};
    return success();
  }

  Status verify_code_signature(const std::filesystem::path& path) override {
    return qc::verify_code_signature(path);
  }

  Result<std::string> sha256_hex(const std::filesystem::path& path) override {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return Error{last_error_text()};
    Sha256 hash;
    if (auto status = hash.ready(); !status) return Error{status.error()};
    // Reads 65536 bytes at a time, so memory use does not grow with the file size.
    std::vector<char> buffer(1 << 16);
    DWORD count = 0;
    for (;;) {
      if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)) {
        return Error{last_error_text()};
      }
      // A successful read of zero bytes marks the end of the file, and only then is the digest
      // finished; an empty file gives the digest of no data.
      if (count == 0) return hash.finish_hex();
      if (auto status = hash.add(buffer.data(), count); !status) return Error{status.error()};
    }
  }
};

}  // namespace

FileStore& system_file_store() {
  static WindowsFileStore store;
  return store;
}

}  // namespace qc
