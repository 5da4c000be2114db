// The Windows version from the registry: CurrentBuildNumber and CurrentMajorVersionNumber.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

#include "platform/system_facts.h"

namespace qc {

// HKEY_LOCAL_MACHINE's key; tests read a key of their own instead.
inline constexpr std::wstring_view kCurrentVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// major "11" when the build number is above 21999 (Windows 11 still says 10 as its major number),
// else CurrentMajorVersionNumber, else "0"; build empty when it cannot be read.
OsVersionParts read_os_version_parts(HKEY root, std::wstring_view key_path);

// An unsigned 32-bit decimal: digits only, after at most one leading "+".
std::optional<std::uint32_t> parse_build_number(std::string_view text);

}  // namespace qc
