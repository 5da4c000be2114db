/*
 * Turns a Win32 error code into the system's message, or a given module's message, and trims
 * trailing line breaks and blanks. It falls back to "Unknown error" when no text comes back and
 * always appends the numeric code.
 */
#include "platform/windows/windows_error.h"

#include <string_view>

#include "platform/windows/wide_text.h"

namespace qc {

std::string windows_error_text(DWORD code, HMODULE module) {
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
  if (module != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores a pointer to its own allocation into
  // buffer, hence the cast of its address. That allocation is released with LocalFree once the
  // text has been copied.
  const DWORD length = FormatMessageW(flags, module, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // On failure buffer stays null, so the view is empty and the fallback text is used.
  std::wstring_view message(buffer, buffer != nullptr ? length : 0);
  // Messages end in "\r\n", and some in a blank before it.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.remove_suffix(1);
  }
  std::string text = message.empty() ? "Unknown error" : utf8_from_wide(message);
  if (buffer != nullptr) LocalFree(buffer);
  return text + " (os error " + std::to_string(code) + ")";
}

std::string last_error_text() { return windows_error_text(GetLastError()); }

}  // namespace qc
