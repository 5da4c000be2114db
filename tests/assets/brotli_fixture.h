// Hand-made asset tables for tests: streams compressed here, then cut or damaged on purpose.
#pragma once

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.h"

namespace qc::test {

inline std::vector<std::uint8_t> brotli(std::string_view text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 64;
  std::vector<std::uint8_t> stream(size);
  BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, stream.data());
  stream.resize(size);
  return stream;
}

// Owns the keys and streams; `table()` stays valid while the builder lives and is not changed.
class TableBuilder {
 public:
  TableBuilder& add(std::string key, std::vector<std::uint8_t> stream) {
    keys_.push_back(std::move(key));
    streams_.push_back(std::move(stream));
    return *this;
  }
  TableBuilder& add_text(std::string key, std::string_view text) { return add(std::move(key), brotli(text)); }

  const AssetTable& table() {
    entries_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i) entries_.push_back({keys_[i], streams_[i]});
    std::sort(entries_.begin(), entries_.end(),
              [](const AssetEntry& a, const AssetEntry& b) { return a.asset_key < b.asset_key; });
    table_ = {entries_, {}, {}};
    return table_;
  }

 private:
  std::vector<std::string> keys_;
  std::vector<std::vector<std::uint8_t>> streams_;
  std::vector<AssetEntry> entries_;
  AssetTable table_{};
};

inline std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace qc::test
