/*
 * Checks download_file and its helpers. The pure rules come first: size text, file name from the
 * address, status phrases and progress milestones. The rest downloads from local HTTP and HTTPS
 * servers with canned replies, through the real HTTP client and file store, into each test's own
 * scratch folder. The tests compare the saved file, the returned error and the whole sequence of
 * log lines, across redirects, body framing, broken bodies, write failures and two parallel
 * downloads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "check/download.h"
#include "fakes.h"
#include "loopback_server.h"
#include "support/recording_emitter.h"
#include "tls_loopback_server.h"

namespace qc {
namespace {

using testing::CannedReply;
using testing::FakeFolders;
using testing::FakeProcessRunner;
using testing::LoopbackServer;
using testing::RecordingEmitter;
using testing::ScratchFolder;
using testing::TlsLoopbackServer;

// These are the fixed log lines of download_file. A successful run logs start, saving, a size or
// unknown-size line, any milestones and done.
constexpr const char* kStart = "Let's start downloading your file! This may take a moment. ⏬";
constexpr const char* kSaving = "Getting things ready. Saving your file... 💾";
constexpr const char* kUnknownSize = "We're not sure how big the file is, but we're working on it! 🤔";
constexpr const char* kDone = "All done! Your file has been downloaded and is ready to use. 🎉";
constexpr const char* kNoConnection =
    "Uh oh! We couldn't connect to the download server. Please check your internet connection. 🌐";
constexpr const char* kCannotSave =
    "We couldn't save the file. Please check your computer's storage and try again. 🗂️";
constexpr const char* kPartFailed =
    "We had trouble saving part of the file. Please check your storage and try again. 🗂️";
constexpr const char* kHiccup =
    "There was a hiccup while downloading. Please try again if this keeps happening. 🔄";

// Reads the whole file as bytes, to compare with the served body.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DownloadRules, SizeTextHasOneDecimalWithTiesToEven) {
  const struct {
    double bytes;
    const char* text;
  } cases[] = {{262144, "0.2"},
               {1048576, "1.0"},
               {1000000, "1.0"},
               {786432, "0.8"},
               {2883584, "2.8"},
               {3407872, "3.2"},
               {104857, "0.1"},
               {1, "0.0"},
               {121.0 * 1048576, "121.0"},
               {1024.0 * 1048576 * 1024, "1048576.0"}};
  for (const auto& c : cases) EXPECT_EQ(megabytes_one_decimal(c.bytes), c.text) << c.bytes;
}

// The name is everything after the last '/', query and fragment included. Without a slash it is
// the whole text, and a trailing slash leaves it empty.
TEST(DownloadRules, FileNameIsTheAddressTextAfterItsLastSlash) {
  EXPECT_EQ(file_name_from_address("https://h/SafeExamBrowser/seb-win-refactoring/releases/download/v3.9.0/"
                                   "SEB_3.9.0.787_SetupBundle.exe"),
            "SEB_3.9.0.787_SetupBundle.exe");
  EXPECT_EQ(file_name_from_address("https://h/a/b.exe?x=1#f"), "b.exe?x=1#f");
  EXPECT_EQ(file_name_from_address("no-slash"), "no-slash");
  EXPECT_EQ(file_name_from_address("https://h/dir/"), "");
}

// Codes without a known phrase get "<unknown status code>".
TEST(DownloadRules, StatusReasonPhrases) {
  EXPECT_EQ(status_with_reason(404), "404 Not Found");
  EXPECT_EQ(status_with_reason(302), "302 Found");
  EXPECT_EQ(status_with_reason(599), "599 <unknown status code>");
}

// advance takes the running total and returns the highest 20% step newly reached, or 0. With 1000
// bytes, 650 gives 60 and skips 20 and 40, and 999.99 is still short of 100. Anything past the
// total gives 100 once.
TEST(DownloadRules, MilestonesLogOnlyTheHighestReachedOnce) {
  // received totals after each part, for a total of 1000 bytes, and the milestone each part logs
  const struct {
    std::vector<double> received;
    std::vector<int> logged;
  } cases[] = {
      {{1000}, {100}},
      {{100, 650, 700, 800, 1000}, {0, 60, 0, 80, 100}},
      {{199, 200, 399, 400}, {0, 20, 0, 40}},
      {{1000, 2000, 2550, 9000}, {100, 0, 0, 0}},
      {{990, 999.99}, {80, 0}},
  };
  for (const auto& c : cases) {
    ProgressMilestones milestones(1000);
    for (std::size_t i = 0; i < c.received.size(); ++i) {
      EXPECT_EQ(milestones.advance(c.received[i]), c.logged[i]) << i;
    }
  }
}

// Accepts the file, then fails its first write like a full disk.
class FullDiskStore final : public FileStore {
 public:
  // Counts write calls, so a test can check that the download stopped after the first failed
  // write.
  int parts = 0;
  class Writer final : public FileWriter {
   public:
    explicit Writer(int& parts) : parts_(parts) {}
    // Every write counts itself and fails with a full-disk error.
    Status write_all(std::span<const char>) override {
      ++parts_;
      return Error{"No space left on device (os error 28)"};
    }

   private:
    int& parts_;
  };
  // Creation always succeeds and hands back a writer that shares the counter.
  Result<std::unique_ptr<FileWriter>> create_or_truncate(const std::filesystem::path&) override {
    return std::unique_ptr<FileWriter>(std::make_unique<Writer>(parts));
  }
  Status remove(const std::filesystem::path&) override { return success(); }
  Status verify_code_signature(const std::filesystem::path&) override { return Error{"unsigned"}; }
  Result<std::string> sha256_hex(const std::filesystem::path&) override { return Error{"unused"}; }
};

// A real temporary folder of the test's own behind the real file store and the real HTTP client.
struct RealDownload {
  ScratchFolder scratch;
  FakeFolders folders;
  FakeProcessRunner processes;
  RecordingEmitter app;
  StepServices services{processes, folders, system_http_client(), system_file_store()};
  // Downloads land in the scratch folder, so tests can check what was created there.
  RealDownload() { folders.temporary = scratch.path(); }
};

// The body is 300000 bytes where byte i is i*7 cut to a char. It is built once, on first use, as a
// local static.
const std::string& big_body() {
  static const std::string body = [] {
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    return bytes;
  }();
  return body;
}

// Maps request paths to canned replies. They cover an announced length, and no length with the
// body ended by closing (1000 and 2000 bytes, 3000 in all). They also cover chunked "hello world",
// an empty body, redirects, a 302 with no Location, bodies that stop short of their announced
// 100000 bytes, and 404 otherwise.
CannedReply route(const std::string& path) {
  const std::string& body = big_body();
  if (path == "/files/length.exe") return LoopbackServer::with_length(body);
  if (path == "/files/nolength.exe") {
    return {{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", body.substr(0, 1000), body.substr(1000, 2000)}};
  }
  if (path == "/files/chunked.exe") {
    return {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n", "5\r\nhello\r\n",
             "6\r\n world\r\n", "0\r\n\r\n"}};
  }
  if (path == "/files/empty.exe") return LoopbackServer::with_length("");
  if (path == "/files/") return LoopbackServer::with_length("index");
  if (path == "/redirect/to-length.exe") {
    return {{"HTTP/1.1 302 Found\r\nLocation: /files/length.exe\r\nContent-Length: 0\r\n\r\n"}};
  }
  if (path == "/loop") return {{"HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n"}};
  if (path == "/no-target") return {{"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"}};
  if (path == "/reset.exe") {
    return {{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", std::string(20000, 'r')}, true};
  }
  if (path == "/short.exe")
    return {{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", std::string(10, 's')}};
  return {{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}};
}

// 300000 bytes are about 0.29 MB, shown as 0.3; all five milestones are logged, each once.
TEST(DownloadLoopback, AnnouncedLengthStreamsToDiskWithEveryMilestone) {
  LoopbackServer server(route);
  RealDownload d;
  const auto saved = download_file(d.app, server.url("/files/length.exe"), d.services);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, d.scratch.path() / "length.exe");
  EXPECT_EQ(read_file(*saved), big_body());
  EXPECT_EQ(d.app.log_lines(),
            (std::vector<std::string>{kStart, kSaving,
                                      "The file is about 0.3 MB. Please wait while we download it!",
                                      "Download progress: 20% done! 🚀", "Download progress: 40% done! 🚀",
                                      "Download progress: 60% done! 🚀", "Download progress: 80% done! 🚀",
                                      "Download progress: 100% done! 🚀", kDone}));
}

// Without a length, or with length 0, only the unknown-size line appears. The no-length body is
// read until the connection closes, 3000 bytes, and chunks are decoded.
TEST(DownloadLoopback, UnknownOrZeroLengthLogsNoProgress) {
  LoopbackServer server(route);
  for (const auto* path : {"/files/nolength.exe", "/files/chunked.exe", "/files/empty.exe"}) {
    RealDownload d;
    const auto saved = download_file(d.app, server.url(path), d.services);
    ASSERT_TRUE(saved) << path << ": " << saved.error();
    EXPECT_EQ(d.app.log_lines(), (std::vector<std::string>{kStart, kSaving, kUnknownSize, kDone})) << path;
    if (std::string(path) == "/files/chunked.exe") {
      EXPECT_EQ(read_file(*saved), "hello world");
    }
    if (std::string(path) == "/files/nolength.exe") {
      EXPECT_EQ(std::filesystem::file_size(*saved), 3000u);
    }
  }
}

// The file is named after the requested address, to-length.exe, not after the redirect target. An
// older 500000-byte file of that name is cut to the new 300000.
TEST(DownloadLoopback, FollowsRedirectsAndTruncatesAnEarlierFile) {
  LoopbackServer server(route);
  RealDownload d;
  std::ofstream(d.scratch.path() / "to-length.exe") << std::string(500000, 'x');
  const auto saved = download_file(d.app, server.url("/redirect/to-length.exe"), d.services);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, d.scratch.path() / "to-length.exe");
  EXPECT_EQ(std::filesystem::file_size(*saved), 300000u);
}

// The status text goes into the error, and no file is created for a reply that is not a success. A
// 302 with no Location counts as such a reply.
TEST(DownloadLoopback, StatusOutsideSuccessIsLoggedAndNothingIsCreated) {
  LoopbackServer server(route);
  const struct {
    const char* path;
    const char* text;
  } cases[] = {
      {"/missing.exe", "Sorry, there was a problem downloading the file. (Error code: 404 Not Found) 😕"},
      {"/no-target", "Sorry, there was a problem downloading the file. (Error code: 302 Found) 😕"},
  };
  for (const auto& c : cases) {
    RealDownload d;
    const auto saved = download_file(d.app, server.url(c.path), d.services);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), c.text);
    EXPECT_EQ(d.app.log_lines(), (std::vector<std::string>{kStart, c.text}));
    EXPECT_TRUE(std::filesystem::is_empty(d.scratch.path()));
  }
}

// A redirect loop, a refused port and an address that is no URL all end as network errors before
// any file is created.
TEST(DownloadLoopback, NoResponseIsANetworkError) {
  LoopbackServer server(route);
  for (const auto& url :
       {server.url("/loop"), std::string("http://127.0.0.1:1/x.exe"), std::string("notaurl")}) {
    RealDownload d;
    const auto saved = download_file(d.app, url, d.services);
    ASSERT_FALSE(saved) << url;
    EXPECT_TRUE(saved.error().starts_with("Network error: ")) << saved.error();
    EXPECT_EQ(d.app.log_lines(), (std::vector<std::string>{kStart, kNoConnection})) << url;
    EXPECT_TRUE(std::filesystem::is_empty(d.scratch.path()));
  }
}

// A 302 pointing at location, with an empty body and Connection: close.
std::string redirect_to(const std::string& location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// The target libcurl itself resolves: the first of two (a blank one is passed over), a blank in an
// absolute target encoded; ten redirects in a row at most.
TEST(DownloadLoopback, RedirectsFollowTheFirstTargetAtMostTenTimes) {
  // Counts requests over both servers; reset for each case.
  std::atomic<int> requests{0};
  LoopbackServer files([&](const std::string& path) {
    ++requests;
    // The raw blank in the /blank-target redirect reaches this server encoded as %20.
    if (path == "/files/with%20blank.exe") return LoopbackServer::with_length("blank");
    return route(path);
  });
  LoopbackServer hops([&](const std::string& path) {
    ++requests;
    // Two Location lines: the expected hello world shows that the first one is followed.
    if (path == "/two-targets") {
      return CannedReply{{"HTTP/1.1 302 Found\r\nLocation: " + files.url("/files/chunked.exe") +
                          "\r\nLocation: " + files.url("/files/length.exe") +
                          "\r\nContent-Length: 0\r\n\r\n"}};
    }
    if (path == "/then-blank") {
      return CannedReply{{"HTTP/1.1 302 Found\r\nLocation: " + files.url("/files/chunked.exe") +
                          "\r\nLocation: \r\nContent-Length: 0\r\n\r\n"}};
    }
    if (path == "/blank-target") return CannedReply{{redirect_to(files.url("/files/with blank.exe"))}};
    // A body announced and never sent is not waited for.
    if (path == "/head-then-nothing") {
      return CannedReply{{"HTTP/1.1 302 Found\r\nLocation: " + files.url("/files/chunked.exe") +
                          "\r\nContent-Length: 5\r\n\r\n"},
                         false,
                         true};
    }
    // Heads that seem to announce an empty body and that libcurl does not read so; their bodies
    // keep coming, or never come. After a Transfer-Encoding line, whatever its case and whatever a
    // later one says, the body is chunks or ends with the connection; of two lengths the last counts.
    const auto not_empty = [&](const std::string& framing, const std::string& trickle) {
      return CannedReply{.pieces = {"HTTP/1.1 302 Found\r\nLocation: " + files.url("/files/chunked.exe") +
                                    "\r\n" + framing + "\r\n"},
                         .held = true,
                         .trickle = trickle};
    };
    // One chunk of 16 bytes, its size written in hex as 10.
    const std::string chunks = "10\r\n" + std::string(16, 'e') + "\r\n";
    if (path == "/chunked-upper-case")
      return not_empty("Content-Length: 0\r\nTransfer-Encoding: Chunked\r\n", chunks);
    if (path == "/chunked-then-identity") {
      return not_empty("Content-Length: 0\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n",
                       chunks);
    }
    if (path == "/identity") return not_empty("Content-Length: 0\r\nTransfer-Encoding: identity\r\n", chunks);
    // With two lengths the last one, +5, counts, and those five bytes never come.
    if (path == "/zero-then-plus-five") return not_empty("Content-Length: 0\r\nContent-Length: +5\r\n", "");
    if (path == "/hops/0") return LoopbackServer::with_length("ten hops");
    // /hops/N redirects to /hops/N-1. So /hops/10 takes ten redirects and eleven requests, and
    // /hops/11 fails when an eleventh redirect would be needed, also after eleven requests.
    if (path.starts_with("/hops/")) {
      return CannedReply{{redirect_to("/hops/" + std::to_string(std::stoi(path.substr(6)) - 1))}};
    }
    return route(path);
  });
  const struct {
    std::string url;
    std::string failure;  // empty when the download succeeds
    std::string saved;
    int requests;
  } cases[] = {
      {hops.url("/two-targets"), "", "hello world", 2},
      {hops.url("/then-blank"), "", "hello world", 2},
      {hops.url("/blank-target"), "", "blank", 2},
      {hops.url("/head-then-nothing"), "", "hello world", 2},
      {hops.url("/chunked-upper-case"), "", "hello world", 2},
      {hops.url("/chunked-then-identity"), "", "hello world", 2},
      {hops.url("/identity"), "", "hello world", 2},
      {hops.url("/zero-then-plus-five"), "", "hello world", 2},
      {hops.url("/hops/10"), "", "ten hops", 11},
      {hops.url("/hops/11"),
       "Network error: Number of redirects hit maximum amount: Maximum (10) redirects followed (" +
           hops.url("/hops/11") + ")",
       "", 11},
  };
  for (const auto& c : cases) {
    requests = 0;
    RealDownload d;
    const auto saved = download_file(d.app, c.url, d.services);
    if (c.failure.empty()) {
      ASSERT_TRUE(saved) << c.url << ": " << saved.error();
      EXPECT_EQ(read_file(*saved), c.saved) << c.url;
    } else {
      ASSERT_FALSE(saved) << c.url;
      EXPECT_EQ(saved.error(), c.failure);
      EXPECT_EQ(d.app.log_lines(), (std::vector<std::string>{kStart, kNoConnection})) << c.url;
    }
    EXPECT_EQ(requests, c.requests) << c.url;
    // No reply of the hop server had to be held until the end.
    EXPECT_EQ(hops.replies_held_to_the_end(), 0) << c.url;
  }
}

// As WinHTTP: a redirect may lead from http to https, never from https back to plain http.
TEST(DownloadLoopback, RedirectsMayMoveToTlsButNeverBackToPlainHttp) {
  // The HTTPS server may be unable to start here; the test is skipped then.
  TlsLoopbackServer tls;
  if (!tls.why_not().empty()) GTEST_SKIP() << "no HTTPS server for the test: " << tls.why_not();
  std::atomic<int> plain_requests{0};
  LoopbackServer plain([&](const std::string& path) {
    ++plain_requests;
    if (path == "/up/then-down.exe") return CannedReply{{redirect_to(tls.url("down.exe"))}};
    if (path == "/up/tls.exe") return CannedReply{{redirect_to(tls.url("tls.exe"))}};
    return route(path);
  });
  tls.serve("tls.exe", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nover tls!");
  // A relative target keeps the https scheme.
  tls.serve("stays.exe", redirect_to("/tls.exe"));
  tls.serve("down.exe", redirect_to(plain.url("/files/length.exe")));
  // The scheme's case does not matter: HTTP in capitals is still refused.
  tls.serve("down-upper-case.exe", redirect_to("HTTP" + plain.url("/files/length.exe").substr(4)));
  // libcurl follows the first target of a reply that names two.
  tls.serve("down-then-tls.exe", "HTTP/1.1 302 Found\r\nLocation: " + plain.url("/files/length.exe") +
                                     "\r\nLocation: " + tls.url("tls.exe") +
                                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  // The first target here is https, so the download succeeds and the plain server is never asked.
  tls.serve("tls-then-down.exe", "HTTP/1.1 302 Found\r\nLocation: " + tls.url("tls.exe") +
                                     "\r\nLocation: " + plain.url("/files/length.exe") +
                                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  // A target starting with // keeps the https scheme of the reply.
  tls.serve("scheme-relative.exe", redirect_to(tls.url("tls.exe").substr(std::string("https:").size())));
  // A redirect's body is nobody's: neither one that would keep coming nor one that breaks off holds
  // up the follow.
  const auto endless_read_whole = tls.serve_endless(
      "endless-body.exe", "HTTP/1.1 302 Found\r\nLocation: /tls.exe\r\nConnection: close\r\n\r\n");
  // Announces 100000 body bytes and sends 100.
  tls.serve("short-body.exe",
            "HTTP/1.1 302 Found\r\nLocation: /tls.exe\r\nContent-Length: 100000\r\n"
            "Connection: close\r\n\r\n" +
                std::string(100, 'b'));

  const auto refusal = [](const std::string& url) {
    return "Network error: error following redirect for url (" + url +
           "): redirect from https to http refused";
  };
  const struct {
    std::string url;
    std::string refused;                         // the failure text; empty when the download succeeds
    int plain_requests;                          // requests that reached the plain server
    // Left invalid in every case but the endless one, where it is checked.
    std::shared_future<bool> body_read_whole{};  // whether the server had to send a body to its end
  } cases[] = {
      {tls.url("stays.exe"), "", 0},
      {plain.url("/up/tls.exe"), "", 1},
      {tls.url("down.exe"), refusal(tls.url("down.exe")), 0},
      {tls.url("down-upper-case.exe"), refusal(tls.url("down-upper-case.exe")), 0},
      {plain.url("/up/then-down.exe"), refusal(plain.url("/up/then-down.exe")), 1},
      {tls.url("down-then-tls.exe"), refusal(tls.url("down-then-tls.exe")), 0},
      {tls.url("tls-then-down.exe"), "", 0},
      {tls.url("scheme-relative.exe"), "", 0},
      {tls.url("endless-body.exe"), "", 0, endless_read_whole},
      {tls.url("short-body.exe"), "", 0},
  };
  for (const auto& c : cases) {
    plain_requests = 0;
    RealDownload d;
    // Starts as an error and is overwritten inside the lambda.
    Result<std::filesystem::path> saved = Error{""};
    // Runs the download while the server's certificate is trusted. A returned reason means that
    // could not be arranged, and the test is skipped.
    const auto why_not = testing::run_trusting(tls.certificate_path(),
                                               [&] { saved = download_file(d.app, c.url, d.services); });
    if (why_not) GTEST_SKIP() << *why_not;
    if (c.refused.empty()) {
      ASSERT_TRUE(saved) << c.url << ": " << saved.error();
      EXPECT_EQ(read_file(*saved), "over tls!") << c.url;
    } else {
      ASSERT_FALSE(saved) << c.url;
      EXPECT_EQ(saved.error(), c.refused);
      EXPECT_EQ(d.app.log_lines(), (std::vector<std::string>{kStart, kNoConnection})) << c.url;
      EXPECT_TRUE(std::filesystem::is_empty(d.scratch.path())) << c.url;
    }
    EXPECT_EQ(plain_requests, c.plain_requests) << c.url;
    if (c.body_read_whole.valid()) {
      EXPECT_FALSE(c.body_read_whole.get()) << c.url << ": the redirect's body was read to its end";
    }
  }
}

// A body that breaks off or ends short fails with a download error and the hiccup line. The part
// already written stays on disk, named after the path.
TEST(DownloadLoopback, BodyBreakingOffLeavesThePartialFile) {
  LoopbackServer server(route);
  for (const auto* path : {"/reset.exe", "/short.exe"}) {
    RealDownload d;
    const auto saved = download_file(d.app, server.url(path), d.services);
    ASSERT_FALSE(saved) << path;
    EXPECT_TRUE(saved.error().starts_with("Download error: ")) << saved.error();
    const auto lines = d.app.log_lines();
    EXPECT_EQ(lines.back(), kHiccup);
    EXPECT_EQ(lines.front(), kStart);
    EXPECT_TRUE(std::filesystem::exists(d.scratch.path() / std::string(path).substr(1))) << path;
  }
}

TEST(DownloadLoopback, FileThatCannotBeCreatedOrWritten) {
  LoopbackServer server(route);
  {
    RealDownload d;
    // A regular file stands where the temporary folder should be, so creating the download fails
    // with os error 20.
    d.folders.temporary = d.scratch.path() / "not-a-folder";
    std::ofstream(*d.folders.temporary) << "file";
    const auto saved = download_file(d.app, server.url("/files/length.exe"), d.services);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "File error: Not a directory (os error 20)");
    EXPECT_EQ(d.app.log_lines(), (std::vector<std::string>{kStart, kSaving, kCannotSave}));
  }
  {
    RealDownload d;  // an address ending in "/" names the temporary folder itself
    const auto saved = download_file(d.app, server.url("/files/"), d.services);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().starts_with("File error: ")) << saved.error();
  }
  {
    RealDownload d;
    // The store's write error is passed on behind "Write error: ", and the size line is logged
    // before the failure. parts equal to 1 shows that the download stopped at its first write.
    FullDiskStore full;
    const StepServices services{d.processes, d.folders, system_http_client(), full};
    const auto saved = download_file(d.app, server.url("/files/length.exe"), services);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Write error: No space left on device (os error 28)");
    EXPECT_EQ(
        d.app.log_lines(),
        (std::vector<std::string>{
            kStart, kSaving, "The file is about 0.3 MB. Please wait while we download it!", kPartFailed}));
    EXPECT_EQ(full.parts, 1);
  }
}

// Each download has its own scratch folder and emitter, so both write length.exe without clashing
// and each gets the full 300000 bytes.
TEST(DownloadLoopback, TwoDownloadsAtOnceEachComplete) {
  LoopbackServer server(route);
  RealDownload first;
  RealDownload second;
  Result<std::filesystem::path> a = Error{""};
  Result<std::filesystem::path> b = Error{""};
  std::thread one([&] { a = download_file(first.app, server.url("/files/length.exe"), first.services); });
  std::thread two([&] { b = download_file(second.app, server.url("/files/length.exe"), second.services); });
  one.join();
  two.join();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(std::filesystem::file_size(*a), 300000u);
  EXPECT_EQ(std::filesystem::file_size(*b), 300000u);
  EXPECT_EQ(first.app.log_lines().back(), kDone);
}

}  // namespace
}  // namespace qc
