// The standard folders on Windows, from the known-folder service, read anew on every call.
#include "host/base_directory.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "core/utf8_path.h"
#include "platform/windows/module_path.h"

namespace qc {
namespace {

namespace fs = std::filesystem;

// Asks the known-folder service for one folder; a failed call or an empty answer gives nothing.
std::optional<fs::path> known_folder(const KNOWNFOLDERID& id) {
  PWSTR text = nullptr;
  std::optional<fs::path> folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &text)) && text != nullptr && text[0] != L'\0') {
    folder = fs::path(text);
  }
  // The returned text must be freed whether the call succeeded or not; a null pointer is accepted.
  CoTaskMemFree(text);
  return folder;
}

std::optional<fs::path> temporary_folder() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  // GetTempPathW returns the length without its terminator, or the needed size when the buffer is
  // too small, so a length over the buffer means the path did not fit.
  if (length == 0 || length > buffer.size()) return std::nullopt;
  buffer.resize(length);
  // GetTempPathW ends the folder with a separator; the other folders have none.
  return fs::path(buffer).parent_path();
}

// The program's own folder, taken from the executable's full path; nothing when that path cannot
// be read.
std::optional<fs::path> executable_folder() {
  auto executable = executable_path();
  if (!executable) return std::nullopt;
  return executable->parent_path();
}

// Joins a UTF-8 leaf onto a folder, passing nothing along when the folder is missing.
std::optional<fs::path> below(std::optional<fs::path> base, std::string_view leaf) {
  if (!base) return std::nullopt;
  return *base / path_from_utf8(leaf);
}

}  // namespace

// Maps each kind of folder to its Windows source; several kinds share one folder, and the app
// kinds add `identifier` below it.
std::optional<fs::path> platform_base_directory(BaseDirectory directory, std::string_view identifier) {
  switch (directory) {
    case BaseDirectory::audio: return known_folder(FOLDERID_Music);
    case BaseDirectory::cache:
    case BaseDirectory::local_data: return known_folder(FOLDERID_LocalAppData);
    case BaseDirectory::config:
    case BaseDirectory::data: return known_folder(FOLDERID_RoamingAppData);
    case BaseDirectory::document: return known_folder(FOLDERID_Documents);
    case BaseDirectory::download: return known_folder(FOLDERID_Downloads);
    case BaseDirectory::picture: return known_folder(FOLDERID_Pictures);
    case BaseDirectory::public_share: return known_folder(FOLDERID_Public);
    case BaseDirectory::video: return known_folder(FOLDERID_Videos);
    case BaseDirectory::resource: return executable_folder();
    case BaseDirectory::temp: return temporary_folder();
    case BaseDirectory::app_config:
    case BaseDirectory::app_data: return below(known_folder(FOLDERID_RoamingAppData), identifier);
    case BaseDirectory::app_local_data:
    case BaseDirectory::app_cache: return below(known_folder(FOLDERID_LocalAppData), identifier);
    // Two joins: LocalAppData, then the identifier, then logs, giving nothing as a whole if the
    // known folder is missing.
    case BaseDirectory::app_log: return below(below(known_folder(FOLDERID_LocalAppData), identifier), "logs");
    case BaseDirectory::desktop: return known_folder(FOLDERID_Desktop);
    case BaseDirectory::home: return known_folder(FOLDERID_Profile);
    case BaseDirectory::template_dir: return known_folder(FOLDERID_Templates);
    // Windows has no per-user folder for programs, fonts or run-time files.
    case BaseDirectory::executable:
    case BaseDirectory::font:
    case BaseDirectory::runtime: return std::nullopt;
  }
  // Reached only for a value outside the enumerators listed above.
  return std::nullopt;
}

}  // namespace qc
