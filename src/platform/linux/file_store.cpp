// Files on Linux through plain descriptors; SHA-256 with OpenSSL's EVP interface.
#include "platform/file_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/linux/errno_text.h"

namespace qc {
namespace {

// Owns one file descriptor and closes it when destroyed, unless it is negative, as a failed open
// gives; copying is deleted so the descriptor is closed exactly once.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

class LinuxFileWriter final : public FileWriter {
 public:
  explicit LinuxFileWriter(int fd) : fd_(fd) {}

  // A write may take fewer bytes than asked, so the span is narrowed by what each call took until
  // nothing is left; for 100 bytes of which the first call takes 60, the second call is given the
  // remaining 40. A call cut off by a signal (EINTR) is simply repeated.
  Status write_all(std::span<const char> bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return Error{errno_text(errno)};
      }
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return success();
  }

 private:
  Descriptor fd_;
};

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

class LinuxFileStore final : public FileStore {
 public:
  Result<std::unique_ptr<FileWriter>> create_or_truncate(const std::filesystem::path& path) override {
    // No following of a link planted in a shared temporary folder; the file may be run later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (fd < 0) return Error{errno_text(errno)};
    // The writer takes over the descriptor before fchmod runs, so the early return on a failed
    // fchmod still closes it.
    auto writer = std::make_unique<LinuxFileWriter>(fd);
    // Fails for a file someone else owns, who could change it after it was verified.
    if (::fchmod(fd, 0700) != 0) return Error{errno_text(errno)};
    return std::unique_ptr<FileWriter>(std::move(writer));
  }

  Status remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) return Error{errno_text(errno)};
    return success();
  }

  // Always an Error, whatever the path.
  Status verify_code_signature(const std::filesystem::path&) override {
    return Error{"programs carry no code signature on this system"};
  }

  // Reads the file in 64 KiB pieces until read returns 0 and feeds each piece to the digest,
  // repeating a read cut off by a signal. It then writes each digest byte as two lower-case hex
  // digits, high half first, so 0x3f gives "3f" and SHA-256's 32 bytes give 64 characters.
  Result<std::string> sha256_hex(const std::filesystem::path& path) override {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return Error{errno_text(errno)};
    // The deleter frees the context on every return, including the error returns.
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
      return Error{"The SHA-256 digest could not be started"};
    }
    std::array<char, 64 * 1024> buffer;
    for (;;) {
      const ssize_t read = ::read(fd.get(), buffer.data(), buffer.size());
      if (read < 0) {
        if (errno == EINTR) continue;
        return Error{errno_text(errno)};
      }
      if (read == 0) break;
      if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(read)) != 1) {
        return Error{"The SHA-256 digest could not be computed"};
      }
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
      return Error{"The SHA-256 digest could not be computed"};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
      hex += kHex[digest[i] >> 4];
      hex += kHex[digest[i] & 0x0F];
    }
    return hex;
  }
};

}  // namespace

FileStore& system_file_store() {
  // Built on the first call, then the same object for every later call.
  static LinuxFileStore store;
  return store;
}

}  // namespace qc
