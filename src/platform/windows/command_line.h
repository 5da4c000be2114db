// The one-text command line of CreateProcessW, built so the child's argv parser gets our arguments back.
#pragma once

#include <string>
#include <vector>

namespace qc {

// The program in double quotes (a path cannot hold one), then each argument after one blank, quoted
// and escaped by the rules of CommandLineToArgvW and the C runtime only where it needs it:
// `"C:\Temp\setup.exe" /S`.
std::wstring windows_command_line(const std::wstring& program, const std::vector<std::wstring>& arguments);

}  // namespace qc
