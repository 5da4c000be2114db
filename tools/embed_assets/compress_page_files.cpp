/*
 * Compresses each page file's bytes into its stream with Brotli. The files are spread over up to
 * 16 threads, and each thread takes the next file index from a shared atomic counter. A failure on
 * any file is only flagged, and the flag is checked after every thread has been joined.
 */
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "page_file.h"

namespace qc {
namespace {

// Quality 11 with a 4 MiB window: the table is built once and read on every start.
constexpr int quality = 11;
constexpr int window_bits = 22;

bool compress(PageFile& file) {
  // Leaves room for at least 64 bytes even for empty input. size is passed in as the room
  // available and holds the compressed length afterwards.
  std::size_t size = std::max<std::size_t>(BrotliEncoderMaxCompressedSize(file.bytes.size()), 64);
  file.stream.resize(size);
  if (!BrotliEncoderCompress(quality, window_bits, BROTLI_MODE_GENERIC, file.bytes.size(), file.bytes.data(),
                             &size, file.stream.data())) {
    return false;
  }
  // Shrinks the stream to the compressed length.
  file.stream.resize(size);
  return true;
}

}  // namespace

Status compress_page_files(std::vector<PageFile>& files) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  // hardware_concurrency may return 0, hence the lower bound of 1.
  const unsigned workers = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 16));
  {
    // The jthreads join when this block ends, so failed is read only after all files are done.
    std::vector<std::jthread> pool;
    for (unsigned i = 0; i < workers; ++i) {
      pool.emplace_back([&] {
        // Because next++ is atomic, each index goes to exactly one thread. A thread stops once the
        // index it takes is past the end.
        for (std::size_t at = next++; at < files.size(); at = next++) {
          if (!compress(files[at])) failed = true;
        }
      });
    }
  }
  if (failed) return Error{"Brotli compression failed"};
  return success();
}

}  // namespace qc
