// HTTP GET over WinHTTP in its blocking mode: SChannel TLS with the system's certificate checks.
#include "platform/http_client.h"

#include <windows.h>

#include <winhttp.h>

#include <charconv>
#include <utility>
#include <vector>

#include "platform/windows/wide_text.h"
#include "platform/windows/windows_error.h"

namespace qc {
namespace {

// The loop fails on a redirect that arrives when 10 have already been followed, so a get makes at
// most 11 requests.
constexpr DWORD kMaxRedirects = 10;
// The size of the body buffer and the most bytes asked of each WinHttpReadData call, hence the
// most that any one on_part call receives.
constexpr DWORD kPartBytes = 64 * 1024;

// Owns one WinHTTP handle and closes it when destroyed or when another handle is moved in. The
// declared move constructor removes the implicit copy, so a handle is never closed twice.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }
  InternetHandle(InternetHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  InternetHandle& operator=(InternetHandle&& other) noexcept {
    if (this != &other) {
      if (handle_ != nullptr) WinHttpCloseHandle(handle_);
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }

  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

// WinHTTP's own codes (12xxx) have their texts in winhttp.dll.
std::string winhttp_error_text(DWORD code) {
  // Codes in WinHTTP's range take their message from winhttp.dll's table; any other code uses the
  // system table through a null module.
  const bool own = code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST;
  return windows_error_text(code, own ? GetModuleHandleW(L"winhttp.dll") : nullptr);
}

std::string failure(std::string_view what, std::string_view url, DWORD code) {
  return std::string(what) + " for url (" + std::string(url) + "): " + winhttp_error_text(code);
}

// The user's Internet settings with their exception list (Windows 8.1 on), else WinHTTP's own proxy.
InternetHandle open_session() {
  // The automatic-proxy session is tried first; a null handle there falls back to the
  // default-proxy session, and a null result from both reaches the caller.
  InternetHandle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0));
  if (session) return session;
  return InternetHandle(
      WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
}

// Null when the header is absent or is not wholly decimal digits: "12abc" and "" are both
// rejected.
std::optional<std::uint64_t> content_length(HINTERNET request) {
  wchar_t text[32] = {};
  // WinHttpQueryHeaders counts in bytes, so 32 wide characters are 64 bytes; on success bytes
  // excludes the terminator, giving the exact text length.
  DWORD bytes = sizeof(text);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &bytes,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  const std::string digits = utf8_from_wide(std::wstring_view(text, bytes / sizeof(wchar_t)));
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return length;
}

// One URL split into what WinHttpConnect and WinHttpOpenRequest take.
struct Target {
  std::wstring host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::wstring path_and_query;
};

std::optional<Target> crack(const std::wstring& url) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  // Nonzero lengths with null pointers make WinHttpCrackUrl point into url rather than copy, so
  // each part is built from its pointer and length.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  // A URL with no host name is rejected as well as one WinHttpCrackUrl cannot parse.
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) || parts.dwHostNameLength == 0) {
    return std::nullopt;
  }
  Target target{std::wstring(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                parts.nScheme == INTERNET_SCHEME_HTTPS, std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength)};
  target.path_and_query.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.path_and_query.empty()) target.path_and_query = L"/";
  return target;
}

// Only these statuses lead to another request; any other status, 300 and 304 included, is the
// final response.
bool is_redirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The first query, with no buffer, only learns the size. Any other error, as when the header is
// absent, gives nullopt.
std::optional<std::wstring> location(HINTERNET request) {
  DWORD bytes = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &bytes,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  // One extra unit holds the terminator that the second query writes.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  // The second query sets bytes to the text's length without its terminator.
  text.resize(bytes / sizeof(wchar_t));
  return text;
}

// A Location may be absolute, scheme-relative ("//host/x"), host-relative ("/x") or path-relative ("x").
std::wstring resolve_location(const std::wstring& base, const std::wstring& target) {
  const std::size_t scheme_end = base.find(L"://");
  if (target.find(L"://") != std::wstring::npos) return target;
  if (target.starts_with(L"//")) return base.substr(0, scheme_end + 1) + target;
  const std::size_t path_start = base.find(L'/', scheme_end + 3);
  const std::wstring origin = base.substr(0, path_start);
  if (target.starts_with(L'/')) return origin + target;
  std::wstring path = path_start == std::wstring::npos ? L"/" : base.substr(path_start);
  path = path.substr(0, path.find_first_of(L"?#"));
  return origin + path.substr(0, path.rfind(L'/') + 1) + target;
}

// The connection stays alive with its request, because the body is read from the request after the
// redirect loop ends.
struct Response {
  InternetHandle connection;
  InternetHandle request;
  DWORD status = 0;
};

class WinHttpClient : public HttpClient {
 public:
  HttpOutcome get(std::string_view url, HttpReceiver& receiver) override {
    InternetHandle session = open_session();
    // GetLastError is read straight after the failing call, before anything else can change it.
    if (!session) return {HttpEnd::no_response, failure("error creating the client", url, GetLastError())};
    // 0 waits without limit: no time-out on connecting, on the request or on the body.
    if (!WinHttpSetTimeouts(session.get(), 0, 0, 0, 0)) {
      return {HttpEnd::no_response, failure("error creating the client", url, GetLastError())};
    }

    // Redirects are followed here rather than by WinHTTP, which fails on a redirect without a
    // Location instead of giving it back as the final response.
    std::wstring current = wide_from_utf8(url);
    Response response;
    bool redirected_from_tls = false;
    for (DWORD redirects = 0;; ++redirects) {
      auto target = crack(current);
      if (!target) return {HttpEnd::no_response, failure("invalid address", url, GetLastError())};
      // As WinHTTP's own policy: never from TLS down to plain HTTP.
      if (redirected_from_tls && !target->secure) {
        return {HttpEnd::no_response,
                "error following redirect for url (" + std::string(url) + "): redirect from https to http refused"};
      }
      // The old request is released before the connection that owns it is replaced, so a child
      // handle is never left over a closed parent.
      response.request = InternetHandle();
      response.connection = InternetHandle(WinHttpConnect(session.get(), target->host.c_str(), target->port, 0));
      if (!response.connection) return {HttpEnd::no_response, failure("error sending request", url, GetLastError())};
      response.request = InternetHandle(WinHttpOpenRequest(response.connection.get(), L"GET",
                                                           target->path_and_query.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                           WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                           target->secure ? WINHTTP_FLAG_SECURE : 0));
      // Turns off WinHTTP's own redirect handling so each 3xx response reaches this loop.
      DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
      DWORD status_bytes = sizeof(response.status);
      if (!response.request ||
          !WinHttpSetOption(response.request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects,
                            sizeof(no_redirects)) ||
          !WinHttpSendRequest(response.request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0,
                              0, 0) ||
          !WinHttpReceiveResponse(response.request.get(), nullptr) ||
          !WinHttpQueryHeaders(response.request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &response.status, &status_bytes,
                               WINHTTP_NO_HEADER_INDEX)) {
        return {HttpEnd::no_response, failure("error sending request", url, GetLastError())};
      }
      // A redirect status without a readable Location ends the loop and is given to the receiver
      // as the final response.
      const auto next = is_redirect(response.status) ? location(response.request.get()) : std::nullopt;
      if (!next) break;
      // With redirects == 10 here, ten redirects have already been followed and this response
      // would be the eleventh.
      if (redirects == kMaxRedirects) {
        return {HttpEnd::no_response, "error following redirect for url (" + std::string(url) + "): too many redirects"};
      }
      current = resolve_location(current, *next);
      // Records whether the request that produced this redirect used TLS; the next pass refuses a
      // plain-HTTP target after it.
      redirected_from_tls = target->secure;
    }

    // The head carries the final status and a Content-Length, which is empty when the header is
    // missing or not a number.
    const HttpHead head{static_cast<long>(response.status), content_length(response.request.get())};
    // A false from on_head stops before any of the body is read, and the outcome then carries no
    // message.
    if (!receiver.on_head(head)) return {HttpEnd::stopped, {}};

    std::vector<char> buffer(kPartBytes);
    std::uint64_t total = 0;
    for (;;) {
      DWORD received = 0;
      if (!WinHttpReadData(response.request.get(), buffer.data(), kPartBytes, &received)) {
        return {HttpEnd::body_failed, failure("error reading the response body", url, GetLastError())};
      }
      // A successful read of zero bytes is the end of the body.
      if (received == 0) break;
      // Counts only the bytes handed to the receiver, for the length check after the loop.
      total += received;
      if (!receiver.on_part(std::span<const char>(buffer.data(), received))) return {HttpEnd::stopped, {}};
    }
    // WinHTTP ends a body quietly when the connection closes early.
    if (head.content_length && total < *head.content_length) {
      // Example: a Content-Length of 1000 with 500 bytes received gives "closed after 500 of 1000
      // bytes". A body longer than the header says is not flagged.
      return {HttpEnd::body_failed, "error reading the response body for url (" + std::string(url) +
                                        "): the connection closed after " + std::to_string(total) + " of " +
                                        std::to_string(*head.content_length) + " bytes"};
    }
    return {HttpEnd::completed, {}};
  }
};

}  // namespace

// One static client serves every caller; each get opens its own session and closes it on return,
// so the client object holds no state.
HttpClient& system_http_client() {
  static WinHttpClient client;
  return client;
}

}  // namespace qc
