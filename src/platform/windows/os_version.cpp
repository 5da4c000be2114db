/*
 * Reads the Windows build text and major version from a registry key through a small read-only key
 * wrapper. The major version comes from the build number when that build is past the last Windows
 * 10 build, and from the registry's major number otherwise. The root and path are parameters, so
 * any key holding the same values can be read.
 */
#include "platform/windows/os_version.h"

#include <charconv>

#include "platform/windows/system_facts.h"
#include "platform/windows/wide_text.h"

namespace qc {
namespace {

constexpr DWORD kFirstValueBytes = 2048;
constexpr std::uint32_t kLastWindows10Build = 21999;

class RegistryKey {
 public:
  RegistryKey(HKEY root, std::wstring_view path) {
    if (RegOpenKeyExW(root, std::wstring(path).c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  bool is_open() const { return key_ != nullptr; }

  std::optional<std::string> text(const wchar_t* name) const {
    // The first try holds 2048 bytes, that is 1024 UTF-16 units.
    std::wstring units(kFirstValueBytes / sizeof(wchar_t), L'\0');
    for (;;) {
      DWORD type = 0;
      auto bytes = static_cast<DWORD>(units.size() * sizeof(wchar_t));
      const LSTATUS status =
          RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(units.data()), &bytes);
      if (status == ERROR_MORE_DATA) {
        // On ERROR_MORE_DATA, bytes holds the size needed; (bytes + 1) / 2 rounds an odd count up,
        // so 4097 bytes gives 2049 units.
        units.resize((bytes + 1) / sizeof(wchar_t));
        continue;
      }
      // A value of any other type, REG_EXPAND_SZ included, counts as absent.
      if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
      units.resize(bytes / sizeof(wchar_t));
      while (!units.empty() && units.back() == L'\0') units.pop_back();
      return utf8_from_wide(units);
    }
  }

  std::optional<DWORD> number(const wchar_t* name) const {
    DWORD type = 0, value = 0, bytes = sizeof(value);
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) != ERROR_SUCCESS ||
        type != REG_DWORD) {
      return std::nullopt;
    }
    return value;
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::optional<std::uint32_t> parse_build_number(std::string_view text) {
  // "+22000" gives 22000, while "-1", "22000a" and "" give nullopt.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

OsVersionParts read_os_version_parts(HKEY root, std::wstring_view key_path) {
  const RegistryKey key(root, key_path);
  // A key that cannot be opened gives major "0" and an empty build.
  if (!key.is_open()) return {"0", ""};
  OsVersionParts parts;
  const std::optional<std::string> build = key.text(L"CurrentBuildNumber");
  parts.build = build.value_or("");
  // Example: "22631" is above 21999 and gives "11". "19045", or a build that cannot be parsed,
  // falls through to the registry's major number.
  if (const auto number = parse_build_number(parts.build); number && *number > kLastWindows10Build) {
    parts.major = "11";
  } else {
    // A missing or non-DWORD value gives "0".
    parts.major = std::to_string(key.number(L"CurrentMajorVersionNumber").value_or(0));
  }
  return parts;
}

OsVersionParts WindowsSystemFacts::os_version_parts() {
  return read_os_version_parts(HKEY_LOCAL_MACHINE, kCurrentVersionKey);
}

}  // namespace qc
