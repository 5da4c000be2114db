// Streamed HTTP GET: the final response's head, then the body part by part, never held whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qc {

struct HttpHead {
  long status = 0;
  std::optional<std::uint64_t> content_length;
};

// Either callback may stop the transfer by returning false.
class HttpReceiver {
 public:
  virtual ~HttpReceiver() = default;
  virtual bool on_head(const HttpHead& head) = 0;        // once, for the final response
  virtual bool on_part(std::span<const char> part) = 0;  // never called with an empty part
};

enum class HttpEnd {
  completed,    // the body ended normally
  no_response,  // no final head arrived (address, name, connection, TLS, too many redirects)
  body_failed,  // the head arrived, the body broke off
  stopped,      // a receiver callback returned false
};

struct HttpOutcome {
  HttpEnd end = HttpEnd::completed;
  std::string error_text;  // the client's text for no_response and body_failed
};

// Each get uses a client of its own: redirects followed (at most 10), proxies from the system,
// the system's TLS verification, no time-out, no compression, no header of ours.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Blocks the calling thread until the transfer ends.
  virtual HttpOutcome get(std::string_view url, HttpReceiver& receiver) = 0;
};

// thread_safe: each call is independent.
HttpClient& system_http_client();

}  // namespace qc
