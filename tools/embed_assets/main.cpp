// qc_embed_assets <folder> <output.cpp>: the page folder as a Brotli-compressed asset table.
#include <cstdio>
#include <fstream>

#include "page_file.h"

namespace {

// Both .js and .mjs files count as scripts.
bool is_script(const std::string& key) { return key.ends_with(".js") || key.ends_with(".mjs"); }

// Writes to "<path>.partial" and then renames it over path, so a failed write never leaves a
// truncated file at path.
qc::Status write_text(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path partial = path.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out.write(text.data(), static_cast<std::streamsize>(text.size()))) {
      return qc::Error{"cannot write " + partial.string()};
    }
  }
  // The stream's block has ended, so the file is closed before the rename.
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) return qc::Error{"cannot write " + path.string() + ": " + error.message()};
  return qc::success();
}

qc::Status run(const std::filesystem::path& folder, const std::filesystem::path& output) {
  // The steps run in order: read every file, compress them all, then hash the scripts. Any failure
  // ends the run before output is written.
  auto files = qc::read_page_files(folder);
  if (!files) return qc::Error{files.error()};
  if (auto compressed = qc::compress_page_files(*files); !compressed) return compressed;

  std::vector<std::string> script_hashes;
  for (const qc::PageFile& file : *files) {
    if (!is_script(file.key)) continue;
    // The hash is of the uncompressed bytes, one per script, in the files' sorted key order.
    auto hash = qc::sha256_hash_source(file.bytes);
    if (!hash) return qc::Error{hash.error()};
    script_hashes.push_back(std::move(*hash));
  }
  return write_text(output, qc::table_source(*files, script_hashes));
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage, 1 means any failure, and 0 means success.
  if (argc != 3) {
    std::fprintf(stderr, "usage: qc_embed_assets <folder> <output.cpp>\n");
    return 2;
  }
  if (const qc::Status status = run(argv[1], argv[2]); !status) {
    std::fprintf(stderr, "qc_embed_assets: %s\n", status.error().c_str());
    return 1;
  }
  return 0;
}
