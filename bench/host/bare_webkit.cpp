// The least a WebKitGTK program can do to show the built page: every file read into memory at start
// and served by a "qc" scheme, one window, nothing else. The program's host is measured against it.
// Usage: qc_bench_bare_webkit <folder of the built page>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

std::map<std::string, std::string> g_files;  // "/assets/index.js" -> bytes

void read_tree(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string key = "/";
    key += entry.path().lexically_relative(folder).generic_string();
    g_files[std::move(key)] = std::move(bytes);
  }
}

const char* content_type(const std::string& path) {
  static const std::map<std::string, const char*> types{
      {".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"},
      {".png", "image/png"},  {".svg", "image/svg+xml"},  {".woff", "font/woff"},
      {".ttf", "font/ttf"},   {".eot", "application/vnd.ms-fontobject"}};
  auto found = types.find(std::filesystem::path(path).extension().string());
  return found == types.end() ? "application/octet-stream" : found->second;
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  auto found = g_files.find(path);
  if (found == g_files.end()) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file: %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The map lives as long as the program: the stream refers to its bytes without a copy.
  GInputStream* stream = g_memory_input_stream_new_from_data(found->second.data(),
                                                             static_cast<gssize>(found->second.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(found->second.size()),
                                   content_type(path));
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder of the built page>\n", argv[0]);
    return 2;
  }
  read_tree(argv[1]);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "qc", on_request, nullptr, nullptr);
  // Module scripts with crossorigin need a secure, CORS-enabled scheme, as in the program.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "qc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "qc");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quorvel Checker");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "qc://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
