// The standard folders on Linux: XDG base directories and user folders, read anew on every call.
#include "host/base_directory.h"


#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/posix/xdg_user_dirs.h"

namespace qc {
namespace {

namespace fs = std::filesystem;

// Only absolute values count: an unset, empty or relative variable such as "cache" gives nothing,
// so the caller's fallback applies.
std::optional<fs::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

std::optional<fs::path> home() { return env_path("HOME"); }

// With XDG_CACHE_HOME unset and HOME=/home/a, xdg_base("XDG_CACHE_HOME", ".cache") gives
// /home/a/.cache.
std::optional<fs::path> xdg_base(const char* variable, const char* below_home) {
  if (auto set = env_path(variable)) return set;
  if (auto h = home()) return *h / below_home;
  return std::nullopt;
}

// The user-dirs file is read again on every call. A missing file reads as empty text, and of all
// the keys only DESKTOP then falls back, to $HOME/Desktop.
std::optional<fs::path> user_dir(std::string_view key) {
  auto h = home();
  if (!h) return std::nullopt;
  // This always has a value here, because HOME was found above.
  auto config = xdg_base("XDG_CONFIG_HOME", ".config");
  std::ifstream file(*config / "user-dirs.dirs", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (auto dir = xdg_user_dir(text, key, h->string())) return fs::path(*dir);
  if (key == "DESKTOP") return *h / "Desktop";
  return std::nullopt;
}

// The folder holding the running program, found through the /proc/self/exe link; nothing if the
// link cannot be read.
std::optional<fs::path> executable_folder() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return exe.parent_path();
}

// Lets nested folders collapse to nothing as soon as any step is missing.
std::optional<fs::path> below(std::optional<fs::path> base, std::string_view leaf) {
  if (!base) return std::nullopt;
  return *base / leaf;
}

}  // namespace

std::optional<fs::path> platform_base_directory(BaseDirectory directory, std::string_view identifier) {
  switch (directory) {
    case BaseDirectory::audio: return user_dir("MUSIC");
    case BaseDirectory::cache: return xdg_base("XDG_CACHE_HOME", ".cache");
    case BaseDirectory::config: return xdg_base("XDG_CONFIG_HOME", ".config");
    case BaseDirectory::data:
    case BaseDirectory::local_data: return xdg_base("XDG_DATA_HOME", ".local/share");
    case BaseDirectory::document: return user_dir("DOCUMENTS");
    case BaseDirectory::download: return user_dir("DOWNLOAD");
    case BaseDirectory::picture: return user_dir("PICTURES");
    case BaseDirectory::public_share: return user_dir("PUBLICSHARE");
    case BaseDirectory::video: return user_dir("VIDEOS");
    case BaseDirectory::resource: return executable_folder();
    // Unset or relative TMPDIR gives /tmp.
    case BaseDirectory::temp: return env_path("TMPDIR").value_or(fs::path("/tmp"));
    case BaseDirectory::app_config: return below(xdg_base("XDG_CONFIG_HOME", ".config"), identifier);
    case BaseDirectory::app_data:
    case BaseDirectory::app_local_data: return below(xdg_base("XDG_DATA_HOME", ".local/share"), identifier);
    case BaseDirectory::app_cache: return below(xdg_base("XDG_CACHE_HOME", ".cache"), identifier);
    // With XDG_DATA_HOME unset, HOME=/home/a and identifier com.x, this gives
    // /home/a/.local/share/com.x/logs.
    case BaseDirectory::app_log: return below(below(xdg_base("XDG_DATA_HOME", ".local/share"), identifier), "logs");
    case BaseDirectory::desktop: return user_dir("DESKTOP");
    case BaseDirectory::executable: return xdg_base("XDG_BIN_HOME", ".local/bin");
    case BaseDirectory::font: return below(xdg_base("XDG_DATA_HOME", ".local/share"), "fonts");
    case BaseDirectory::home: return home();
    // No fallback here: without an absolute XDG_RUNTIME_DIR there is no runtime folder.
    case BaseDirectory::runtime: return env_path("XDG_RUNTIME_DIR");
    case BaseDirectory::template_dir: return user_dir("TEMPLATES");
  }
  // Reached only for an enum value outside the listed cases.
  return std::nullopt;
}

}  // namespace qc
