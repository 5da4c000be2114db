#include "host/gtk/scheme_handler.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>

#include "assets/asset_table.h"
#include "host/app.h"
#include "core/percent_decode.h"
#include "host/uri_origin.h"

namespace qc {
namespace {

void finish(WebKitURISchemeRequest* request, int status, const std::vector<std::pair<std::string, std::string>>& headers,
            std::string_view content_type, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

void serve_file(WebKitURISchemeRequest* request, App& app) {
  AssetResponse answer = serve_asset(*app.context().assets, webkit_uri_scheme_request_get_uri(request), kAppOrigin);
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

std::string header_text(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

std::string caller_origin(SoupMessageHeaders* headers) {
  std::string origin = header_text(headers, "Origin");
  return origin.empty() ? uri_origin(header_text(headers, "Referer")) : uri_origin(origin);
}

void take_call(WebKitURISchemeRequest* request, App& app) {
  Invocation invocation;
  std::string path = webkit_uri_scheme_request_get_path(request);
  invocation.command = percent_decode(std::string_view(path).substr(path.starts_with("/") ? 1 : 0));

  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer out) {
          std::string lower(name);
          for (char& c : lower) c = g_ascii_tolower(c);
          static_cast<Invocation*>(out)->headers.emplace_back(std::move(lower), value);
        },
        &invocation);
  }
  RawBody bytes = read_body(request);
  if (header_text(headers, "Content-Type").starts_with("application/json")) {
    auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (bytes.empty()) json = nlohmann::json::object();
    if (!json.is_discarded()) invocation.body = std::move(json);
    else invocation.body = std::move(bytes);
  } else {
    invocation.body = std::move(bytes);
  }

  // Ours only when both the page that holds the web view and the frame that sent the request are
  // the app's own. The engine sets Origin (cross-origin) or Referer (same-origin) itself; a script
  // can only make the Referer shorter or drop it, and a call without either is refused.
  WebKitWebView* web_view = webkit_uri_scheme_request_get_web_view(request);
  const char* page_uri = web_view ? webkit_web_view_get_uri(web_view) : nullptr;
  invocation.local = page_uri && uri_origin(page_uri) == kAppOrigin &&
                     caller_origin(headers) == kAppOrigin;
  const char* label = web_view ? static_cast<const char*>(g_object_get_data(G_OBJECT(web_view), "qc-label")) : nullptr;
  invocation.window_label = label ? label : "";
  invocation.webview_label = invocation.window_label;

  g_object_ref(request);
  MainThread& main_thread = app.main_thread();
  invocation.reply = ReplyHandle([request, &main_thread](ReplyOutcome outcome) {
    main_thread.post([request, outcome = std::move(outcome)] {
      GBytes* body = g_bytes_new(outcome.body_json.data(), outcome.body_json.size());
      finish(request, outcome.resolved ? 200 : 400, {}, "application/json", body);
      g_object_unref(request);
    });
  });
  app.dispatch(std::move(invocation));
}

void on_request(WebKitURISchemeRequest* request, gpointer app_pointer) {
  App& app = *static_cast<App*>(app_pointer);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string_view(method) == "POST") return take_call(request, app);
  serve_file(request, app);
}

}  // namespace

void register_app_scheme(void* web_context, App& app) {
  auto* context = static_cast<WebKitWebContext*>(web_context);
  std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace qc
