#include "host/gtk/scheme_handler.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>

#include "assets/asset_table.h"
#include "core/percent_decode.h"
#include "host/app.h"
#include "host/bridge_protocol.h"
#include "host/call_body.h"
#include "host/call_key.h"
#include "host/callback_guard.h"
#include "host/uri_origin.h"

namespace qc {
namespace {

struct SchemeState {
  App& app;
  std::string call_key;
};

// The rejection of a call that failed inside the host; the reason goes to the standard error stream.
constexpr const char* kCallFaultText = "the call failed inside the host";

void finish(WebKitURISchemeRequest* request, int status,
            const std::vector<std::pair<std::string, std::string>>& headers, std::string_view content_type,
            GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers)
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

void serve_file(WebKitURISchemeRequest* request, App& app) {
  AssetResponse answer =
      serve_asset(*app.context().assets, webkit_uri_scheme_request_get_uri(request), kAppOrigin);
  std::string type = "application/octet-stream";
  for (const auto& [name, value] : answer.headers) {
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) type = value;
  }
  GBytes* body = g_bytes_new(answer.body.data(), answer.body.size());
  finish(request, answer.status, answer.headers, type, body);
}

RawBody read_body(WebKitURISchemeRequest* request) {
  RawBody bytes;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return bytes;
  std::uint8_t chunk[16384];
  while (true) {
    gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  g_object_unref(stream);
  return bytes;
}

std::string header_text(SoupMessageHeaders* headers, std::string_view name) {
  std::string key(name);
  const char* value = headers ? soup_message_headers_get_one(headers, key.c_str()) : nullptr;
  return value ? value : "";
}

// Names in lower case; the call key stays here, so no command ever sees it.
std::vector<std::pair<std::string, std::string>> call_headers(SoupMessageHeaders* headers) {
  std::vector<std::pair<std::string, std::string>> copied;
  if (headers == nullptr) return copied;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    std::string lower(name);
    for (char& c : lower) c = g_ascii_tolower(c);
    if (lower != kCallKeyHeader) copied.emplace_back(std::move(lower), value);
  }
  return copied;
}

// Settles the call once, from any thread; the request is finished on the main thread.
ReplyHandle reply_for(WebKitURISchemeRequest* request, MainThread& main_thread) {
  ReplyHandle reply([request, &main_thread](ReplyOutcome outcome) {
    main_thread.post([request, outcome = std::move(outcome)] {
      GBytes* body = g_bytes_new(outcome.body_json.data(), outcome.body_json.size());
      finish(request, outcome.resolved ? 200 : 400, {}, "application/json", body);
      g_object_unref(request);
    });
  });
  g_object_ref(request);
  return reply;
}

void take_call(WebKitURISchemeRequest* request, const SchemeState& state, bool& reply_owns_request) {
  App& app = state.app;
  ReplyHandle reply = reply_for(request, app.main_thread());
  reply_owns_request = true;
  bool handed_over = run_guarded("the bridge call", [&] {
    Invocation invocation;
    invocation.reply = reply;
    std::string path = webkit_uri_scheme_request_get_path(request);
    invocation.command = percent_decode(std::string_view(path).substr(path.starts_with("/") ? 1 : 0));
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    invocation.headers = call_headers(headers);

    // Ours only when the web view shows the app's own page and the request carries the key that
    // only the bridge script of that page's main frame knows: a frame of any origin, sandboxed or
    // not, can send a request to the scheme, and the engine may leave out Origin and Referer.
    WebKitWebView* web_view = webkit_uri_scheme_request_get_web_view(request);
    const char* page_uri = web_view ? webkit_web_view_get_uri(web_view) : nullptr;
    invocation.local = page_uri && uri_origin(page_uri) == kAppOrigin &&
                       same_call_key(state.call_key, header_text(headers, kCallKeyHeader));
    const char* label =
        web_view ? static_cast<const char*>(g_object_get_data(G_OBJECT(web_view), "qc-label")) : nullptr;
    invocation.window_label = label ? label : "";
    invocation.webview_label = invocation.window_label;

    // A stranger's body is never read: dispatch refuses the call before any command could use it.
    if (invocation.local) {
      auto body = read_call_body(header_text(headers, "Content-Type"), read_body(request));
      if (!body) return reply.reject(body.error());
      invocation.body = std::move(body.value());
    }
    app.dispatch(std::move(invocation));
  });
  if (!handed_over) run_guarded("the bridge call's rejection", [&] { reply.reject(kCallFaultText); });
}

void on_request(WebKitURISchemeRequest* request, gpointer state_pointer) {
  const auto& state = *static_cast<const SchemeState*>(state_pointer);
  bool reply_owns_request = false;
  bool done = run_guarded("the app scheme's request", [&] {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method && std::string_view(method) == "POST") return take_call(request, state, reply_owns_request);
    serve_file(request, state.app);
  });
  // Never left pending: without a reply handle nothing else would finish it.
  if (!done && !reply_owns_request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, kCallFaultText);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

}  // namespace

void register_app_scheme(void* web_context, App& app, std::string call_key) {
  auto* context = static_cast<WebKitWebContext*>(web_context);
  std::string scheme(kAppScheme);
  // Lives as long as the context, which lives for the whole process.
  auto* state = new SchemeState{app, std::move(call_key)};
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, state, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace qc
