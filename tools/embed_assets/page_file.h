// One file of the page folder on its way into the asset table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace qc {

struct PageFile {
  std::string key;  // "/" + path relative to the folder, segments joined by "/"
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> stream;  // Brotli
};

// Every regular file below `folder`, sorted by key in byte order.
Result<std::vector<PageFile>> read_page_files(const std::filesystem::path& folder);

// Fills `stream` of each file, files compressed side by side.
Status compress_page_files(std::vector<PageFile>& files);

// "'sha256-<base64>'", the content-security-policy hash source of the bytes.
Result<std::string> sha256_hash_source(const std::vector<std::uint8_t>& bytes);

// The C++ source of the table with its embedded_assets().
std::string table_source(const std::vector<PageFile>& files, const std::vector<std::string>& script_hashes);

}  // namespace qc
