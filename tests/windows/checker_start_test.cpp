// The program itself, started the way a student's desktop starts it.
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/process_runner.h"

namespace qc {
namespace {

std::filesystem::path checker() { return std::filesystem::path(QC_CHECKER_EXE).make_preferred(); }

TEST(Checker, IsAWindowedProgramThatOpensNoConsole) {
  std::ifstream file(checker(), std::ios::binary);
  const std::string image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, image.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  ASSERT_GE(image.size(), static_cast<std::size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64));
  IMAGE_NT_HEADERS64 nt;
  std::memcpy(&nt, image.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// No web view can be made in this build, so start-up ends as every failed window set-up does;
// a windowed program's standard error still reaches a parent that redirects it.
TEST(Checker, WithoutAWebViewEndsWithStatus101AndTheReason) {
  auto run = system_process_runner().run_captured(checker(), {}, ProcessOptions{});
  ASSERT_TRUE(run.ok()) << run.error();
  EXPECT_EQ(run->exit_code, 101);
  // stderr is a text-mode stream of the C runtime: its line break is "\r\n".
  EXPECT_EQ(run->standard_error, "Failed to setup app: the WebView2 runtime is not part of this build\r\n");
  EXPECT_EQ(run->standard_output, "");
}

}  // namespace
}  // namespace qc
