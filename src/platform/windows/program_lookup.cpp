// Bare program names: the executable's folder, the system folder, the Windows folder, then PATH.
#include "platform/program_lookup.h"

#include <windows.h>

#include <system_error>

#include "platform/windows/module_path.h"
#include "platform/windows/path_variable.h"
#include "platform/windows/wide_text.h"

namespace qc {
namespace {

using DirectoryGetter = UINT(WINAPI*)(LPWSTR, UINT);

// Starts with a MAX_PATH buffer. When that is too small, the getter returns the size it needs,
// counting the terminating zero, and the call is made once more at that size. On success the
// getter returns the length without the zero, so the final resize drops the unused tail.
std::optional<std::filesystem::path> directory_from(DirectoryGetter getter) {
  std::wstring buffer(MAX_PATH, L'\0');
  UINT length = getter(buffer.data(), static_cast<UINT>(buffer.size()));
  if (length > buffer.size()) {
    buffer.resize(length);
    length = getter(buffer.data(), static_cast<UINT>(buffer.size()));
  }
  // Zero means the getter failed. A second answer that is still larger than the buffer is also
  // given up rather than retried again.
  if (length == 0 || length > buffer.size()) return std::nullopt;
  buffer.resize(length);
  return std::filesystem::path(buffer);
}

// The first call reports the size including the terminating zero. The second call returns the
// units copied without it, so resizing to that value trims the zero. An unset or empty PATH gives
// an empty text, which splits into no folders.
std::wstring path_variable() {
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(L"PATH", value.data(), size));
  return value;
}

}  // namespace

// A quote toggles a mode in which semicolons are kept, and the quotes themselves are dropped.
// Empty pieces are skipped. For example, a;"b;c";;d yields a, b;c and d.
std::vector<std::filesystem::path> split_path_variable(std::wstring_view value) {
  std::vector<std::filesystem::path> folders;
  std::wstring folder;
  bool quoted = false;
  for (const wchar_t unit : value) {
    if (unit == L'"') {
      quoted = !quoted;
    } else if (unit == L';' && !quoted) {
      if (!folder.empty()) folders.emplace_back(folder);
      folder.clear();
    } else {
      folder += unit;
    }
  }
  if (!folder.empty()) folders.emplace_back(folder);
  return folders;
}

// Each folder that cannot be found is simply left out. Duplicates are kept, and the list order is
// the search order.
std::vector<std::filesystem::path> program_search_folders() {
  std::vector<std::filesystem::path> folders;
  if (auto executable = executable_path()) folders.push_back(executable->parent_path());
  if (auto system = directory_from(GetSystemDirectoryW)) folders.push_back(*system);
  if (auto windows = directory_from(GetWindowsDirectoryW)) folders.push_back(*windows);
  for (auto& folder : split_path_variable(path_variable())) folders.push_back(std::move(folder));
  return folders;
}

// Adds .exe only when the name has no extension, so tool.cmd is looked up as written. The first
// regular file found, in folder order, wins. The error_code overload turns unreadable candidates
// into misses instead of exceptions.
std::optional<std::filesystem::path> find_program(std::string_view bare_name,
                                                  const std::vector<std::filesystem::path>& folders) {
  std::filesystem::path name(wide_from_utf8(bare_name));
  if (!name.has_extension()) name += L".exe";
  for (const auto& folder : folders) {
    std::filesystem::path candidate = folder / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

}  // namespace qc
