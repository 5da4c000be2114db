/*
 * Builds the application descriptor from constants: product name, version, identifier, one main
 * window, development and build paths, bundle icons, embedded assets, package facts, the access
 * list and the default window icon's pixels. build_app_context assembles it, and
 * context_thread_body returns it for the start-up thread that run starts.
 */
#include "app/app_context.h"

#include "assets/window_icon.h"

namespace qc {
namespace {

constexpr std::string_view kProductName = "Quorvel Checker";
constexpr std::string_view kVersion = "0.8.0";
constexpr std::string_view kIdentifier = "com.quorvel-checker.app";

// The single window "main": 800x600, resizable, focused and visible, loading index.html, with zoom
// hotkeys off.
WindowConfig main_window() {
  WindowConfig window;
  window.label = "main";
  window.create = true;
  window.url = "index.html";
  window.width = 800;
  window.height = 600;
  window.resizable = true;
  window.title = std::string(kProductName);
  window.focus = true;
  window.visible = true;
  window.decorations = true;
  window.incognito = false;
  window.zoom_hotkeys_enabled = false;
  return window;
}

}  // namespace

AppContext build_app_context() {
  AppContext context;
  context.config.product_name = std::string(kProductName);
  context.config.version = std::string(kVersion);
  context.config.identifier = std::string(kIdentifier);
  context.config.windows = {main_window()};
  context.config.dev_url = "http://localhost:1420/";
  context.config.frontend_dist = "../dist";
  context.config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                                 "icons/icon.ico"};
  context.assets = &embedded_assets();
  // A constant that always reads.
  context.package = PackageInfo{std::string(kProductName), parse_semver(kVersion).value(), "you",
                                "A desktop check that a computer is ready for exams.", "velmar"};
  // The grants name window "main", so this label and main_window's must stay the same or the page
  // can call no command.
  context.authority = main_window_authority();
  context.default_window_icon_rgba = default_window_icon_rgba();
  return context;
}

AppContext context_thread_body() { return build_app_context(); }

}  // namespace qc
