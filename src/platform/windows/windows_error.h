// The system's message for a Win32 error code, as every Windows service reports it.
#pragma once

#include <string>

#include <windows.h>

namespace qc {

// "Access is denied. (os error 5)"; `module` holds the message table for codes outside the system's
// own (winhttp.dll for WinHTTP's 12xxx codes).
std::string windows_error_text(DWORD code, HMODULE module = nullptr);

// The message for GetLastError() right after a failed call.
std::string last_error_text();

}  // namespace qc
