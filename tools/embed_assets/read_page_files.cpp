/*
 * Loads every regular file under a folder into memory as PageFiles. Each key is "/" plus the path
 * relative to the folder, with forward slashes. The files are then sorted by key. A listing or
 * reading error ends the whole read with an error.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "page_file.h"

namespace qc {
namespace {

Result<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot open " + path.string()};
  // Reads to end of file. Only bad() counts as a read failure, since stopping at the end is
  // normal.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Error{"cannot read " + path.string()};
  return bytes;
}

}  // namespace

Result<std::vector<PageFile>> read_page_files(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return Error{"not a folder: " + folder.string()};

  std::vector<PageFile> files;
  std::filesystem::recursive_directory_iterator it(folder, error);
  // The error_code overloads keep listing errors from throwing. The loop stops on the first one,
  // and it is reported below.
  for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Folders and other non-regular entries are skipped.
    if (!it->is_regular_file(error)) continue;
    auto bytes = read_bytes(it->path());
    if (!bytes) return Error{bytes.error()};
    // For example, folder/js/app.js gives the key "/js/app.js"; generic_string uses "/" on every
    // platform.
    files.push_back({"/" + it->path().lexically_relative(folder).generic_string(), std::move(*bytes), {}});
  }
  if (error) return Error{"cannot list " + folder.string() + ": " + error.message()};

  // The table is searched by binary search on the keys' bytes.
  std::sort(files.begin(), files.end(), [](const PageFile& a, const PageFile& b) { return a.key < b.key; });
  return files;
}

}  // namespace qc
