/*
 * Runs the system HTTP client against a local test server whose address comes from
 * QC_TEST_HTTP_BASE. Each test hands a Collector to get() and then checks two things: the
 * HttpOutcome's end and error text, and what the receiver was given. The Collector keeps the head
 * it received and appends every body part. It can end a transfer early by returning false from
 * on_part once stop_after_parts parts have arrived. The fixture fails every test before any
 * request when no server address is set.
 */
#include "platform/http_client.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace qc {
namespace {

// scripts/windows-tests.sh starts tests/windows/loopback_http.py and passes its address.
std::string server() {
  const char* base = std::getenv("QC_TEST_HTTP_BASE");
  // An unset variable gives an empty base, and SetUp turns that into a failure.
  return base != nullptr ? base : "";
}

struct Collector : HttpReceiver {
  std::optional<HttpHead> head;
  std::string body;
  std::size_t parts = 0;
  std::size_t stop_after_parts = SIZE_MAX;

  bool on_head(const HttpHead& received) override {
    head = received;
    return true;
  }
  bool on_part(std::span<const char> part) override {
    EXPECT_FALSE(part.empty());
    body.append(part.data(), part.size());
    // The count goes up before the comparison. With stop_after_parts 1, the first part makes parts
    // 1 and returns false, which FailuresAndStops expects to end as HttpEnd::stopped. The default
    // SIZE_MAX never stops.
    return ++parts < stop_after_parts;
  }
};

std::string expected_file() {
  std::string bytes(300000, '\0');
  // Byte i is i*7 mod 251. For example, byte 40 is 280 mod 251 = 29. Both /file.bin and the end of
  // the redirect chain must deliver exactly these 300000 bytes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

class Http : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server().empty()) FAIL() << "QC_TEST_HTTP_BASE is not set; run scripts/windows-tests.sh";
  }
};

TEST_F(Http, StreamsTheFinalResponseAfterUpToTenRedirects) {
  // /hop/10 reaches the same file only after ten redirects, so both paths expect the same head and
  // body.
  for (const std::string path : {"/file.bin", "/hop/10"}) {
    Collector collector;
    const HttpOutcome outcome = system_http_client().get(server() + path, collector);
    EXPECT_EQ(outcome.end, HttpEnd::completed) << path << ": " << outcome.error_text;
    ASSERT_TRUE(collector.head.has_value());
    EXPECT_EQ(collector.head->status, 200);
    EXPECT_EQ(collector.head->content_length, 300000u);
    EXPECT_EQ(collector.body, expected_file());
  }
  Collector collector;
  const std::string url = server() + "/hop/11";
  // One hop more than /hop/10 must give no_response, and the error text must contain the requested
  // URL.
  const HttpOutcome outcome = system_http_client().get(url, collector);
  EXPECT_EQ(outcome.end, HttpEnd::no_response);
  EXPECT_NE(outcome.error_text.find(url), std::string::npos) << outcome.error_text;
}

TEST_F(Http, GivesStatusesAndLengthsAsTheyCome) {
  struct Case {
    std::string path;
    long status;
    std::optional<std::uint64_t> length;
    std::string body;
  };
  const Case cases[] = {
      {"/missing", 404, 8, "not here"},
      {"/no-location", 302, 0, ""},  // a redirect without a target is the final response
      {"/chunked", 200, std::nullopt, "first-second"},
      {"/dir/relative", 200, 8, "relative"},  // Location "target", beside the first address
  };
  for (const auto& c : cases) {
    Collector collector;
    const HttpOutcome outcome = system_http_client().get(server() + c.path, collector);
    EXPECT_EQ(outcome.end, HttpEnd::completed) << c.path << ": " << outcome.error_text;
    ASSERT_TRUE(collector.head.has_value()) << c.path;
    EXPECT_EQ(collector.head->status, c.status) << c.path;
    // The length is compared as an optional: the chunked response expects no length at all, while
    // /no-location expects a length of zero.
    EXPECT_EQ(collector.head->content_length, c.length) << c.path;
    EXPECT_EQ(collector.body, c.body) << c.path;
  }
}

TEST_F(Http, AsksForNoCompressionAndAddsNoUserAgent) {
  Collector collector;
  ASSERT_EQ(system_http_client().get(server() + "/headers", collector).end, HttpEnd::completed);
  EXPECT_EQ(collector.body.find("accept-encoding:"), std::string::npos) << collector.body;
  EXPECT_EQ(collector.body.find("user-agent:"), std::string::npos) << collector.body;
}

TEST_F(Http, FailuresAndStops) {
  Collector refused;
  const std::string closed = "http://127.0.0.1:1/SEB_3.9.0.787_SetupBundle.exe";
  const HttpOutcome no_response = system_http_client().get(closed, refused);
  EXPECT_EQ(no_response.end, HttpEnd::no_response);
  EXPECT_NE(no_response.error_text.find(closed), std::string::npos) << no_response.error_text;
  // No head reaches the receiver when the connection itself fails.
  EXPECT_FALSE(refused.head.has_value());

  Collector invalid;
  EXPECT_EQ(system_http_client().get("not an address", invalid).end, HttpEnd::no_response);

  Collector cut;
  const HttpOutcome broken = system_http_client().get(server() + "/cut-short", cut);
  // The server ends this body early, so the head arrived but the body did not finish.
  EXPECT_EQ(broken.end, HttpEnd::body_failed) << cut.body.size();
  EXPECT_FALSE(broken.error_text.empty());

  Collector stopping;
  stopping.stop_after_parts = 1;
  EXPECT_EQ(system_http_client().get(server() + "/file.bin", stopping).end, HttpEnd::stopped);
  EXPECT_EQ(stopping.parts, 1u);
}

}  // namespace
}  // namespace qc
