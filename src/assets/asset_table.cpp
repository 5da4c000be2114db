// Lookup and decompression of the embedded asset table.
#include "assets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace qc {
namespace {

// Both the input chunk given to the decoder per call and the free output space kept for it.
constexpr std::size_t step_bytes = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// The whole stream or nothing: a partial file is never handed out.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream) {
  // The deleter frees the decoder on every return path.
  const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  // Output room starts at the compressed size, at least 1 byte, and grows as needed.
  std::vector<std::uint8_t> out(std::max<std::size_t>(stream.size(), 1));
  std::size_t written = 0;
  std::size_t consumed = 0;
  for (;;) {
    const std::size_t input_step = std::min(step_bytes, stream.size() - consumed);
    // Keeps at least step_bytes free before each call: 10000 bytes with 8000 written leaves 2000,
    // so it grows to max(20000, 12096) = 20000.
    if (out.size() - written < step_bytes) out.resize(std::max(out.size() * 2, written + step_bytes));

    std::size_t available_in = input_step;
    const std::uint8_t* next_in = stream.data() + consumed;
    std::size_t available_out = step_bytes;
    std::uint8_t* next_out = out.data() + written;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                     &available_out, &next_out, nullptr);
    // Both counters advance by what the decoder took and gave in this call.
    consumed += input_step - available_in;
    written += step_bytes - available_out;

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is not the one stream it should be.
        if (consumed != stream.size()) return std::nullopt;
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stream.size()) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace

// Binary search, so entries must be sorted by asset_key ascending. No match gives null.
const AssetEntry* find_asset(const AssetTable& table, std::string_view key) {
  const auto found =
      std::lower_bound(table.entries.begin(), table.entries.end(), key,
                       [](const AssetEntry& entry, std::string_view k) { return entry.asset_key < k; });
  if (found == table.entries.end() || found->asset_key != key) return nullptr;
  return &*found;
}

// Null both for an unknown key and for a stream that fails to decompress; the caller cannot tell
// which.
std::optional<std::vector<std::uint8_t>> read_asset(const AssetTable& table, std::string_view key) {
  const AssetEntry* entry = find_asset(table, key);
  if (!entry) return std::nullopt;
  return decompress(entry->stream);
}

// Table-wide hashes first, then those of every page entry whose html_key matches; duplicates are
// kept.
std::vector<PolicyHash> policy_hashes_for(const AssetTable& table, std::string_view html_key) {
  std::vector<PolicyHash> hashes(table.policy_hashes.begin(), table.policy_hashes.end());
  for (const PagePolicyHashes& page : table.page_policy_hashes) {
    if (page.html_key == html_key) hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
  }
  return hashes;
}

}  // namespace qc
