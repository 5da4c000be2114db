/*
 * Hashes a byte buffer with SHA-256 through OpenSSL and returns the digest as a quoted
 * 'sha256-<base64>' string, or an Error if hashing fails.
 */
#include <openssl/evp.h>

#include "page_file.h"

namespace qc {

Result<std::string> sha256_hash_source(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_length, EVP_sha256(), nullptr) != 1) {
    return Error{"SHA-256 failed"};
  }
  // Sized for the base64 form of the largest digest plus the terminating NUL that EVP_EncodeBlock
  // writes; a 32-byte SHA-256 digest encodes to 44 characters.
  unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(base64, digest, static_cast<int>(digest_length));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64), static_cast<std::size_t>(length)) +
         "'";
}

}  // namespace qc
