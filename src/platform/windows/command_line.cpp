/*
 * Joins a program and its arguments into one CreateProcessW command line: plain arguments go in
 * bare, and the rest are quoted with their backslashes doubled where the child's parser needs it.
 */
#include "platform/windows/command_line.h"

namespace qc {
namespace {

void append_argument(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  // Backslashes are literal unless they precede a double quote, where each pair stands for one.
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t unit : argument) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    // A quote after n backslashes needs 2n+1 of them: for a\"b, one becomes three, giving
    // "a\\\"b".
    if (unit == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += unit;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

std::wstring windows_command_line(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  std::wstring line = L"\"" + program + L"\"";
  for (const auto& argument : arguments) {
    line += L' ';
    append_argument(line, argument);
  }
  return line;
}

}  // namespace qc
