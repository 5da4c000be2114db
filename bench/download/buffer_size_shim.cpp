// Preloaded into the download bench to measure one what-if: libcurl's receive buffer at the size the
// curl tool uses (100 KiB) instead of the library's default 16 KiB. Size from QC_BENCH_CURL_BUFFER_BYTES.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdlib>

extern "C" CURLcode curl_easy_perform(CURL* easy) {
  using Perform = CURLcode (*)(CURL*);
  static const auto real = reinterpret_cast<Perform>(dlsym(RTLD_NEXT, "curl_easy_perform"));
  const char* bytes = std::getenv("QC_BENCH_CURL_BUFFER_BYTES");
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, bytes ? std::atol(bytes) : 102400L);
  return real(easy);
}
