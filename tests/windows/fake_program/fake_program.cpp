// Stands in for powershell.exe and bash.exe in the process and script tests; what it does is named by
// its first argument. When QC_FAKE_RECORD names a file, its command line is written there first, in UTF-8.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

void write(DWORD stream, const std::string& bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(stream), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void record_command_line() {
  wchar_t record[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"QC_FAKE_RECORD", record, MAX_PATH) == 0) return;
  HANDLE file = CreateFileW(record, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  const std::string line = utf8(GetCommandLineW());
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

// argv as the C runtime splits the command line, the way real programs see it.
int wmain(int argc, wchar_t** argv) {
  record_command_line();
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"args") {
    // Each argument as its length, a colon and its bytes, so blanks and line feeds stay visible.
    for (int i = 2; i < argc; ++i) {
      const std::string argument = utf8(argv[i]);
      write(STD_OUTPUT_HANDLE, std::to_string(argument.size()) + ":" + argument);
    }
    return 0;
  }
  if (mode == L"name") {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* name = std::wcsrchr(path, L'\\');
    write(STD_OUTPUT_HANDLE, utf8(name != nullptr ? name + 1 : path));
    return 0;
  }
  if (mode == L"stdin") {
    std::size_t total = 0;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &count, nullptr) && count > 0) {
      total += count;
    }
    write(STD_OUTPUT_HANDLE, std::to_string(total));
    return 0;
  }
  if (mode == L"flood" && argc > 2) {
    // Both streams in turns, far beyond a pipe's buffer: a parent that reads one at a time hangs.
    const long chunks = std::wcstol(argv[2], nullptr, 10);
    const std::string out(4096, 'o'), err(4096, 'e');
    for (long i = 0; i < chunks; ++i) {
      write(STD_OUTPUT_HANDLE, out);
      write(STD_ERROR_HANDLE, err);
    }
    return 0;
  }
  if (mode == L"exit" && argc > 2) {
    write(STD_OUTPUT_HANDLE, "out\n");
    write(STD_ERROR_HANDLE, "err\n");
    return static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  }
  // A script file as the first argument, the way bash is given one: "runs" it by writing out its text.
  HANDLE script =
      CreateFileW(mode.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (script != INVALID_HANDLE_VALUE) {
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(script, buffer, sizeof buffer, &count, nullptr) && count > 0) {
      write(STD_OUTPUT_HANDLE, std::string(buffer, count));
    }
    CloseHandle(script);
  }
  return 0;
}
