/*
 * Tests the Windows folder, file-store and code-signature services against real files in a scratch
 * folder. Each test checks the success path and also the failures: a missing file, a missing
 * folder, or a folder given where a file is expected. The error texts are matched on their OS
 * error suffix.
 */
#include <windows.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/file_store.h"
#include "platform/folders.h"
#include "platform/windows/code_signature.h"
#include "platform/windows/module_path.h"
#include "test_folder.h"

namespace qc {
namespace {

// Reads the file as raw bytes. A missing file gives "".
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Folders, ResourceFolderIsTheExecutablesFolderInExtendedLengthForm) {
  auto folder = system_folders().resource_folder();
  ASSERT_TRUE(folder.ok()) << folder.error();
  const std::wstring text = folder->native();
  ASSERT_TRUE(text.starts_with(L"\\\\?\\")) << folder->string();
  const std::wstring expected = executable_path()->parent_path().native();
  EXPECT_EQ(CompareStringOrdinal(text.c_str() + 4, -1, expected.c_str(), -1, TRUE), CSTR_EQUAL) << folder->string();

  auto temporary = system_folders().temporary_folder();
  ASSERT_TRUE(temporary.ok()) << temporary.error();
  EXPECT_TRUE(std::filesystem::is_directory(*temporary));
}

TEST(FileStore, TruncatesAndSharesTheFileWhileItIsWritten) {
  testing::TestFolder folder;
  const auto path = folder.path() / "SEB_3.9.0.787_SetupBundle.exe";
  // The 1000 old bytes make truncation visible: without it, the file would read "abc" followed by
  // the leftover 'x's.
  std::ofstream(path, std::ios::binary) << std::string(1000, 'x');

  auto& store = system_file_store();
  {
    auto writer = store.create_or_truncate(path);
    ASSERT_TRUE(writer.ok()) << writer.error();
    ASSERT_TRUE((*writer)->write_all(std::string_view("abc")).ok());
    // Others may read it meanwhile.
    auto digest = store.sha256_hex(path);
    ASSERT_TRUE(digest.ok()) << digest.error();
    EXPECT_EQ(*digest, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  }
  // The file is read after the writer's scope has closed it.
  EXPECT_EQ(read_file(path), "abc");

  ASSERT_TRUE(store.remove(path).ok());
  EXPECT_FALSE(std::filesystem::exists(path));
  // Removing the same path a second time must fail and report the OS code.
  auto again = store.remove(path);
  ASSERT_FALSE(again.ok());
  EXPECT_TRUE(again.error().ends_with(" (os error 2)")) << again.error();

  auto in_missing_folder = store.create_or_truncate(folder.path() / "absent" / "file");
  ASSERT_FALSE(in_missing_folder.ok());
  EXPECT_TRUE(in_missing_folder.error().ends_with(" (os error 3)")) << in_missing_folder.error();
  // A destination that names a folder, as an address ending in "/" gives.
  EXPECT_FALSE(store.create_or_truncate(folder.path()).ok());
}

TEST(FileStore, DigestsOfEmptyAndMultiPartFiles) {
  testing::TestFolder folder;
  struct Case {
    std::string content;
    std::string sha256;
  };
  // One file with no bytes, and one long enough to need many reads.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    const auto path = folder.path() / "file.bin";
    // trunc makes the second case replace the first case's content in the same file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
    auto digest = system_file_store().sha256_hex(path);
    ASSERT_TRUE(digest.ok()) << digest.error();
    EXPECT_EQ(*digest, c.sha256);
  }
  EXPECT_FALSE(system_file_store().sha256_hex(folder.path() / "absent.bin").ok());
}

TEST(CodeSignature, UnsignedProgramsFail) {
  testing::TestFolder folder;
  const auto copy = folder.path() / "setup.exe";
  // The copy of the fake bash beside the test is expected to carry no signature.
  std::filesystem::copy_file(executable_path()->parent_path() / "bash.exe", copy);
  const Status status = verify_code_signature(copy);
  ASSERT_FALSE(status.ok());
  // The failure text names the OS error code, and a missing file fails as well.
  EXPECT_TRUE(status.error().find("(os error ") != std::string::npos) << status.error();
  EXPECT_FALSE(verify_code_signature(folder.path() / "absent.exe").ok());
}

}  // namespace
}  // namespace qc
