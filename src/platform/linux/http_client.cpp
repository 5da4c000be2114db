// Streamed GET with libcurl: the receiver sees the final response's head, then each part as it arrives.
// Redirects are followed here, one request at a time, so that the address checked is the address asked.
#include "platform/http_client.h"

#include <curl/curl.h>

#include <cctype>
#include <charconv>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qc {
namespace {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

constexpr long kMaxRedirects = 10;

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextFree {
  void operator()(char* text) const { curl_free(text); }
};

bool is_https(CURLU* url) {
  char* scheme = nullptr;
  if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
  std::unique_ptr<char, TextFree> owned(scheme);
  return curl_strequal(scheme, "https") != 0;
}

std::string error_text(CURLcode code, const char* detail, std::string_view url) {
  std::string text = curl_easy_strerror(code);
  if (detail[0] != '\0') text += std::string(": ") + detail;
  text += " (";
  text += url;
  text += ")";
  return text;
}

// How libcurl reads CURLOPT_URL.
constexpr unsigned kRequestFlags = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME;

bool is_https(const std::string& address) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  return url && curl_url_set(url.get(), CURLUPART_URL, address.c_str(), kRequestFlags) == CURLUE_OK &&
         is_https(url.get());
}

struct Target {
  CURLUcode error = CURLUE_OK;  // when CURLUE_OK, `url` is the next address to ask
  std::string url;
  bool tls = false;
};

// Joins a Location value to the current address as libcurl (7.88) does when it follows a redirect
// itself (a blank in the target encoded).
Target resolve_target(const std::string& current, const std::string& redirect) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  if (!url) return {CURLUE_OUT_OF_MEMORY, {}, false};
  CURLUcode error = curl_url_set(url.get(), CURLUPART_URL, current.c_str(), kRequestFlags);
  if (error == CURLUE_OK)
    error = curl_url_set(url.get(), CURLUPART_URL, redirect.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE);
  char* text = nullptr;
  if (error == CURLUE_OK) error = curl_url_get(url.get(), CURLUPART_URL, &text, 0);
  if (error != CURLUE_OK) return {error, {}, false};
  std::unique_ptr<char, TextFree> owned(text);
  return {CURLUE_OK, text, is_https(url.get())};
}

// As libcurl turns a target it cannot resolve into its own error.
std::string unresolved_text(CURLUcode error, std::string_view url) {
  const CURLcode code = error == CURLUE_UNSUPPORTED_SCHEME ? CURLE_UNSUPPORTED_PROTOCOL
                        : error == CURLUE_OUT_OF_MEMORY    ? CURLE_OUT_OF_MEMORY
                                                           : CURLE_URL_MALFORMAT;
  const std::string detail =
      std::string("The redirect target URL could not be parsed: ") + curl_url_strerror(error);
  return error_text(code, detail.c_str(), url);
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// As libcurl's Curl_copy_header_value: white space skipped, cut at the first CR, LF (or NUL, where
// its C string ends), white space trimmed. Blank when the header names no target.
std::string_view location_value(std::string_view line) {
  auto value = line.substr(line.find(':') + 1);
  while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
  value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
  while (!value.empty() && is_space(value.back())) value.remove_suffix(1);
  return value;
}

// As libcurl's curlx_strtoofft reads a Content-Length value: white space, an optional plus, decimal
// digits, and nothing of what follows. None when it gives no length (libcurl then keeps the one it
// has, or fails the transfer on a value that is no number).
std::optional<std::uint64_t> length_value(std::string_view value) {
  while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
  if (value.starts_with('+')) value.remove_prefix(1);
  std::int64_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (error != std::errc{} || length < 0) return std::nullopt;
  return static_cast<std::uint64_t>(length);
}

// Follows curl's header lines block by block; only the block of the final response (no interim 1xx,
// no redirect with a target) is handed to the receiver. A redirect's target is taken from its head,
// and its transfer is ended with the head: its body, endless or cut short, is nobody's. libcurl
// (7.88) fills CURLINFO_REDIRECT_URL only for a transfer that completes, so it is not used.
class Transfer {
 public:
  explicit Transfer(HttpReceiver& receiver) : receiver_(receiver) {}

  // Before each request and each response head: nothing of the last redirect may count for this one.
  void forget_response() {
    head_ = HttpHead{};
    target_.clear();
    redirected_ = false;
    cut_short_ = false;
    length_ignored_ = false;
  }

  bool on_header_line(std::string_view line) {
    if (head_delivered_) return true;  // trailers of a chunked body
    if (line.starts_with("HTTP/")) {
      forget_response();
      const auto blank = line.find(' ');
      if (blank != std::string_view::npos) {
        const auto code = line.substr(blank + 1, 3);
        std::from_chars(code.data(), code.data() + code.size(), head_.status);
      }
      return true;
    }
    if (starts_with_no_case(line, "location:")) {
      // libcurl follows the first target of a redirect, passing over blank ones.
      if (target_.empty() && head_.status >= 300 && head_.status < 400) target_ = location_value(line);
    } else if (starts_with_no_case(line, "content-length:")) {
      if (const auto length = length_value(line.substr(15))) head_.content_length = length;
    } else if (starts_with_no_case(line, "transfer-encoding:")) {
      // Whatever the codings and whatever other such lines say, libcurl then takes no length from
      // the head: the body is chunked if any of them names chunked, else it ends with the connection.
      length_ignored_ = true;
    } else if (line == "\r\n" || line == "\n") {
      const bool interim = head_.status >= 100 && head_.status < 200;
      redirected_ = head_.status >= 300 && head_.status < 400 && !target_.empty();
      if (!interim && !redirected_) return deliver_head();
      // An announced empty body ends the transfer at once and keeps the connection for the next
      // request; any other is not waited for, whether it keeps coming or never starts.
      if (redirected_ && !(head_.content_length == 0u && !length_ignored_)) {
        cut_short_ = true;
        return false;
      }
    }
    return true;
  }

  bool on_body(std::span<const char> part, CURL* easy) {
    if (redirected_) return true;  // the body of a redirect is nobody's
    if (!head_delivered_ && !deliver_head_from(easy)) return false;
    if (part.empty()) return true;
    if (!receiver_.on_part(part)) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  // A transfer that ended without a head line we recognised (no body, unusual framing).
  bool deliver_head_from(CURL* easy) {
    long status = 0;
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
    head_ = HttpHead{status, length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                         : std::nullopt};
    length_ignored_ = false;
    return deliver_head();
  }

  bool head_delivered() const { return head_delivered_; }
  bool stopped() const { return stopped_; }
  bool redirected() const { return redirected_; }
  // The transfer ended with the redirect's head, which libcurl counts as a write error.
  bool cut_short() const { return cut_short_; }
  const std::string& target() const { return target_; }

 private:
  bool deliver_head() {
    head_delivered_ = true;
    if (length_ignored_) head_.content_length.reset();
    if (!receiver_.on_head(head_)) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  HttpReceiver& receiver_;
  HttpHead head_;
  std::string target_;  // the Location that counts, as sent
  bool redirected_ = false;
  bool cut_short_ = false;
  bool length_ignored_ = false;  // a Transfer-Encoding line came
  bool head_delivered_ = false;
  bool stopped_ = false;
};

struct Callbacks {
  Transfer* transfer;
  CURL* easy;
};

size_t header_callback(char* data, size_t size, size_t count, void* user) {
  auto* callbacks = static_cast<Callbacks*>(user);
  const size_t length = size * count;
  return callbacks->transfer->on_header_line(std::string_view(data, length)) ? length : 0;
}

size_t write_callback(char* data, size_t size, size_t count, void* user) {
  auto* callbacks = static_cast<Callbacks*>(user);
  const size_t length = size * count;
  return callbacks->transfer->on_body(std::span<const char>(data, length), callbacks->easy)
             ? length
             : CURL_WRITEFUNC_ERROR;
}

class CurlHttpClient final : public HttpClient {
 public:
  HttpOutcome get(std::string_view url, HttpReceiver& receiver) override {
    static std::once_flag initialised;
    static CURLcode global = CURLE_OK;
    std::call_once(initialised, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
    char detail[CURL_ERROR_SIZE] = "";
    if (global != CURLE_OK) return {HttpEnd::no_response, error_text(global, detail, url)};

    EasyHandle easy(curl_easy_init());
    if (!easy) return {HttpEnd::no_response, error_text(CURLE_FAILED_INIT, detail, url)};
    Transfer transfer(receiver);
    Callbacks callbacks{&transfer, easy.get()};
    const std::string address(url);

    CURLcode code = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
      if (code == CURLE_OK) code = curl_easy_setopt(easy.get(), option, value);
    };
    set(CURLOPT_ERRORBUFFER, detail);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // No time-out on connecting: libcurl's 0 means its 300 s default, so the largest value it takes.
    set(CURLOPT_CONNECTTIMEOUT_MS, std::numeric_limits<long>::max());
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // The saved bytes are the bytes as sent.
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Larger parts than libcurl's 16 KiB default: far fewer write calls on a fast link.
    set(CURLOPT_BUFFERSIZE, 100L * 1024L);
    // Worker threads: no SIGALRM for name resolution.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HEADERFUNCTION, &header_callback);
    set(CURLOPT_HEADERDATA, &callbacks);
    set(CURLOPT_WRITEFUNCTION, &write_callback);
    set(CURLOPT_WRITEDATA, &callbacks);
    if (code != CURLE_OK) return {HttpEnd::no_response, error_text(code, detail, url)};

    // One handle for every request: libcurl reuses its connections.
    std::string next = address;
    for (long redirects = 0;; ++redirects) {
      transfer.forget_response();
      detail[0] = '\0';
      set(CURLOPT_URL, next.c_str());
      if (code == CURLE_OK) code = curl_easy_perform(easy.get());
      if (transfer.stopped()) return {HttpEnd::stopped, {}};
      if (code != CURLE_OK && !transfer.cut_short()) {
        return {transfer.head_delivered() ? HttpEnd::body_failed : HttpEnd::no_response,
                error_text(code, detail, url)};
      }
      code = CURLE_OK;
      if (!transfer.redirected()) {
        if (!transfer.head_delivered() && !transfer.deliver_head_from(easy.get()))
          return {HttpEnd::stopped, {}};
        return {HttpEnd::completed, {}};
      }
      const Target target = resolve_target(next, transfer.target());
      // As WinHTTP does: a redirect never leads from TLS to plain HTTP; from TLS, a target that
      // cannot be resolved is refused too.
      if (is_https(next) && (target.error != CURLUE_OK || !target.tls)) {
        return {HttpEnd::no_response,
                "error following redirect for url (" + address + "): redirect from https to http refused"};
      }
      if (redirects == kMaxRedirects) {
        const std::string limit = "Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed";
        return {HttpEnd::no_response, error_text(CURLE_TOO_MANY_REDIRECTS, limit.c_str(), url)};
      }
      if (target.error != CURLUE_OK) return {HttpEnd::no_response, unresolved_text(target.error, url)};
      next = target.url;
    }
  }
};

}  // namespace

HttpClient& system_http_client() {
  static CurlHttpClient client;
  return client;
}

}  // namespace qc
