// The Win32 parts of the host: standard folders, file writes, the file scope and the named thread.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "core/utf8_path.h"
#include "host/base_directory.h"
#include "host/file_scope.h"
#include "host/file_write.h"
#include "host/named_thread.h"
#include "platform/windows/windows_error.h"
#include "test_folder.h"

namespace qc {
namespace {

namespace fs = std::filesystem;

// Returns the folder the shell reports, or an empty path after recording a failed expectation. The
// returned string is freed with CoTaskMemFree.
fs::path known_folder(const KNOWNFOLDERID& id) {
  PWSTR text = nullptr;
  EXPECT_TRUE(SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &text)));
  fs::path folder(text != nullptr ? text : L"");
  CoTaskMemFree(text);
  return folder;
}

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Sorted so that comparisons do not depend on directory order. Used to prove that no temporary
// file is left beside a target.
std::vector<std::wstring> entry_names(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

// Views the text's bytes without copying them, so the text must outlive the span.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(BaseDirectory, FoldersComeFromTheKnownFolderService) {
  // The identifier is UTF-8, and stays so in the folder's name.
  const std::string identifier = "com.prüfung.checker";
  // app_log is built from local app data, the UTF-8 identifier and "logs". Every other case maps
  // straight to one known folder.
  const fs::path local = known_folder(FOLDERID_LocalAppData);
  const struct {
    BaseDirectory directory;
    fs::path expected;
  } cases[] = {
      {BaseDirectory::desktop, known_folder(FOLDERID_Desktop)},
      {BaseDirectory::document, known_folder(FOLDERID_Documents)},
      {BaseDirectory::home, known_folder(FOLDERID_Profile)},
      {BaseDirectory::config, known_folder(FOLDERID_RoamingAppData)},
      {BaseDirectory::app_log, local / L"com.prüfung.checker" / L"logs"},
  };
  for (const auto& c : cases) {
    auto folder = resolve_base_directory(static_cast<int>(c.directory), identifier);
    ASSERT_TRUE(folder.ok()) << static_cast<int>(c.directory) << ": " << folder.error();
    EXPECT_EQ(folder->native(), c.expected.native()) << static_cast<int>(c.directory);
  }
  // The desktop must exist as a folder, not merely be a name.
  EXPECT_TRUE(
      fs::is_directory(*resolve_base_directory(static_cast<int>(BaseDirectory::desktop), identifier)));
  // resolve_base_directory must reject each of these integers with the same "unknown path" text.
  for (int number : {0, 19, 20, 22, 24}) {
    auto folder = resolve_base_directory(number, identifier);
    ASSERT_FALSE(folder.ok()) << number;
    EXPECT_EQ(folder.error(), "unknown path");
  }
}

TEST(FileWrite, ReplacesWholeFilesAndNamesThePathInItsErrors) {
  testing::TestFolder folder;
  const fs::path report = folder.path() / L"Bericht-ü.json";
  const std::string shown = *path_to_utf8(report);
  // A long text followed by a short one shows that the file is replaced whole. A write in place
  // would leave "{}much longer old report".
  ASSERT_TRUE(write_file_bytes(report, bytes_of("a much longer old report"), shown).ok());
  ASSERT_TRUE(write_file_bytes(report, bytes_of("{}"), shown).ok());
  EXPECT_EQ(read_file(report), "{}");
  // An empty span gives an empty file, not an error.
  ASSERT_TRUE(write_file_bytes(report, {}, shown).ok());
  EXPECT_EQ(read_file(report), "");
  // Exactly one entry remains, so no temporary file was left behind.
  EXPECT_EQ(entry_names(folder.path()), std::vector<std::wstring>{L"Bericht-ü.json"});

  // Held open without sharing, as another program holding the report would.
  const fs::path locked = folder.path() / L"gesperrt.json";
  std::ofstream(locked) << "kept";
  // A share mode of 0 denies any other open while the holder is held.
  HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const fs::path folder_named_like_a_file = folder.path() / L"Ordner-ü.json";
  // A folder opened as a file for writing is refused with access denied.
  fs::create_directory(folder_named_like_a_file);
  const fs::path in_missing_folder = folder.path() / L"fehlt" / L"x.json";
  const struct {
    fs::path path;
    DWORD code;
  } failures[] = {
      {locked, ERROR_SHARING_VIOLATION},
      {folder_named_like_a_file, ERROR_ACCESS_DENIED},
      {in_missing_folder, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& f : failures) {
    const std::string shown = *path_to_utf8(f.path);
    auto written = write_file_bytes(f.path, bytes_of("new"), shown);
    ASSERT_FALSE(written.ok()) << shown;
    // Each case differs only in its Windows error code; the path in the message is the UTF-8 text
    // passed in.
    EXPECT_EQ(written.error(),
              "failed to open file at path: " + shown + " with error: " + windows_error_text(f.code));
  }
  CloseHandle(holder);
  // The failed write left the locked file's content untouched.
  EXPECT_EQ(read_file(locked), "kept");
}

// The bytes go to a file beside the target first: a save that cannot replace the target leaves it
// as it was and nothing beside it.
TEST(FileWrite, AFailedReplaceKeepsTheOldFileAndItsAttributes) {
  testing::TestFolder folder;
  const fs::path report = folder.path() / L"report.json";
  const std::string shown = *path_to_utf8(report);
  std::ofstream(report) << "old";
  // The hidden attribute must survive replacement of the file.
  ASSERT_TRUE(SetFileAttributesW(report.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(write_file_bytes(report, bytes_of("new"), shown).ok());
  EXPECT_EQ(read_file(report), "new");
  EXPECT_NE(GetFileAttributesW(report.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

  // Another program may write the file but not delete it, so it cannot be replaced.
  HANDLE holder = CreateFileW(report.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // The holder's share mode leaves out FILE_SHARE_DELETE. The temporary write succeeds, but
  // replacing the target fails, and the error carries the write-stage message.
  auto written = write_file_bytes(report, bytes_of("newer and longer"), shown);
  // The handle is closed before the assertions, so an early return cannot leave the file held
  // while the folder is removed.
  CloseHandle(holder);
  ASSERT_FALSE(written.ok());
  EXPECT_TRUE(
      written.error().starts_with("failed to write bytes to file at path: " + shown + " with error: "))
      << written.error();
  EXPECT_EQ(read_file(report), "new");
  // The failed replace also removed its temporary file.
  EXPECT_EQ(entry_names(folder.path()), std::vector<std::wstring>{L"report.json"});
}

TEST(FileScope, DesktopPatternsMatchBackslashPathsOneEntryDeep) {
  testing::TestFolder desktop;
  fs::create_directory(desktop.path() / L"Unterordner");
  // Two patterns: the desktop itself and one entry below it, with desktop.path() given as the
  // folder that $DESKTOP stands for.
  const Scope scope{{{{"path", "$DESKTOP"}}, {{"path", "$DESKTOP/*"}}}, {}};
  for (const fs::path& allowed : {desktop.path() / L"report.json", desktop.path() / L"Bericht-ü.json",
                                  desktop.path() / L"Unterordner" / L".." / L"report.json"}) {
    auto resolved = resolve_in_fs_scope(scope, allowed, desktop.path());
    ASSERT_TRUE(resolved.ok()) << resolved.error();
    EXPECT_EQ(resolved->filename(), allowed.filename());
  }
  const fs::path deeper = desktop.path() / L"Unterordner" / L"Bericht-ü.json";
  auto refused = resolve_in_fs_scope(scope, deeper, desktop.path());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "forbidden path: " + *path_to_utf8(deeper));
  // The path is named with its backslashes kept, not turned into slashes.
  EXPECT_NE(refused.error().find("\\Unterordner\\Bericht-ü.json"), std::string::npos) << refused.error();
}

TEST(NamedThread, RunsTheBodyWithItsNameAndAnEightMebibyteStack) {
  // 8 MiB is 8388608 bytes. GetCurrentThreadStackLimits gives the reserved range, so high minus
  // low must equal it exactly.
  constexpr std::size_t kStackBytes = 8 * 1024 * 1024;
  ULONG_PTR low = 0, high = 0;
  std::wstring description;
  auto end = run_on_named_thread("qc context builder ✓", kStackBytes, [&] {
    GetCurrentThreadStackLimits(&low, &high);
    using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    // Looked up at run time. Where it is absent, description stays empty and the name check fails.
    auto get_description = reinterpret_cast<GetThreadDescriptionFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    PWSTR text = nullptr;
    if (get_description != nullptr && SUCCEEDED(get_description(GetCurrentThread(), &text))) {
      description = text;
      // GetThreadDescription's string is freed with LocalFree.
      LocalFree(text);
    }
  });
  ASSERT_TRUE(end.ok()) << end.error();
  EXPECT_EQ(*end, ThreadEnd::finished);
  EXPECT_EQ(high - low, kStackBytes);
  EXPECT_EQ(description, L"qc context builder ✓");

  // An exception thrown by the body does not escape. The call still succeeds and reports faulted.
  auto faulted = run_on_named_thread("qc failing body", kStackBytes, [] { throw std::runtime_error("no"); });
  ASSERT_TRUE(faulted.ok()) << faulted.error();
  EXPECT_EQ(*faulted, ThreadEnd::faulted);
}

}  // namespace
}  // namespace qc
